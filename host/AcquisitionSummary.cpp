/*
 * Renders a filled summary as an indented text report or as a nested JSON object. Both mark
 * unknown values instead of printing zero: the text gives a "not known" reason and the JSON gives
 * null. Durations go out in milliseconds, through milliseconds() for text and optionalNumber()
 * scaled by 1000 for JSON.
 */
#include "host/AcquisitionSummary.h"

#include <iomanip>
#include <sstream>

namespace {

// Example: 0.0123 s gives "12.300 ms". Its own stream leaves the report's precision untouched.
std::string milliseconds(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << seconds * 1000.0 << " ms";
    return text.str();
}

// An absent value becomes null, not 0, so a reader can tell unknown from zero.
nlohmann::json optionalNumber(const std::optional<double>& value, double scale = 1.0) {
    return value ? nlohmann::json(*value * scale) : nlohmann::json(nullptr);
}

}  // namespace

void AcquisitionSummary::writeText(std::ostream& out) const {
    // The report is built in one string and written once, so the flags set here never touch `out`.
    std::ostringstream text;
    text << std::fixed;
    text << "Acquisition on channel " << channelIndex << " \"" << channelName << "\"\n";
    text << "  set-up      " << width << " x " << height << " at (" << xOffset << ", " << yOffset
         << "), " << pixelFormatName << " (format code " << pixelFormatCode << "), strategy "
         << strategy << ", transformation " << transformation << ", " << bufferCount
         << " buffers\n";
    // Precision 3 applies to the duration and 2 to the rates. The 2 stays in force for later
    // floating values in this stream.
    text << std::setprecision(3) << "  delivered   " << frames << " frames in " << seconds
         << " s: " << std::setprecision(2) << framesPerSecond() << " frames/s";
    // The rate is in decimal megabytes and is left out when bytes is 0.
    if (bytes > 0) text << ", " << bytesPerSecond() / 1e6 << " MB/s";
    text << "\n";
    // The picture range is printed only when it means something: at least one frame and numbers
    // from the pattern.
    if (frames > 0 && pictureNumbersFromPattern)
        text << "  pictures    " << firstPicture << " to " << lastPicture << "\n";
    text << "  losses\n";
    text << "    dropped or overwritten by the adapter (gaps in picture numbers): ";
    if (pictureNumbersFromPattern) {
        text << droppedByAdapter << "\n";
    } else {
        text << "not known (no picture numbers)\n";
    }
    text << "    lost by the frame-grabber library (its buffer overflow report):  "
         << lostReportedByLibrary << "\n";
    text << "    missing from the time stamps";
    // framePeriodSeconds is read without a check because summarize sets it whenever it sets
    // missingFromTimestamps.
    if (missingFromTimestamps) {
        text << " (free run, period " << milliseconds(*framePeriodSeconds)
             << "): " << *missingFromTimestamps << "\n";
    } else if (stampedIntervals == 0) {
        text << ": not known (no interval between time-stamped images)\n";
    } else {
        text << ": not known (no free-running frame period)\n";
    }
    if (picturesOutOfOrder > 0) {
        text << "    pictures out of order: " << picturesOutOfOrder << "\n";
    }
    // Median and maximum are read unchecked, since summarize sets all three together.
    if (intervalMinSeconds) {
        text << "  time stamps intervals min " << milliseconds(*intervalMinSeconds) << ", median "
             << milliseconds(*intervalMedianSeconds) << ", max "
             << milliseconds(*intervalMaxSeconds) << "\n";
    }
    if (attributeRefusals > 0) {
        text << "  attributes  refused " << attributeRefusals
             << " times (first: " << firstAttributeRefusal
             << "); those images were fetched with the geometry before\n";
    }
    if (!saved.empty()) {
        // Only the first and last file names are shown, however many pictures were saved.
        text << "  saved       " << saved.size() << " pictures in " << outputFolder << " ("
             << saved.front().file;
        if (saved.size() > 1) text << " ... " << saved.back().file;
        text << ")\n";
    }
    text << "  stopped     " << stopReason << "\n";
    out << text.str();
}

nlohmann::json AcquisitionSummary::toJson() const {
    nlohmann::json saves = nlohmann::json::array();
    // Each saved picture keeps its file name together with its picture number.
    for (const SavedPicture& picture : saved) {
        saves.push_back({{"file", picture.file}, {"pictureNumber", picture.pictureNumber}});
    }
    // The JSON mirrors the text's sections. droppedByAdapter and missingFromTimestamps are null
    // when unknown, and the time-stamp figures are in milliseconds under the keys ending in Ms.
    return {
        {"channel", {{"index", channelIndex}, {"name", channelName}}},
        {"setup",
         {{"width", width},
          {"height", height},
          {"xOffset", xOffset},
          {"yOffset", yOffset},
          {"pixelFormatCode", pixelFormatCode},
          {"pixelFormat", pixelFormatName},
          {"strategy", strategy},
          {"transformation", transformation},
          {"bufferCount", bufferCount}}},
        {"frames", frames},
        {"seconds", seconds},
        {"framesPerSecond", framesPerSecond()},
        {"bytes", bytes},
        {"bytesPerSecond", bytesPerSecond()},
        {"firstPictureNumber", firstPicture},
        {"lastPictureNumber", lastPicture},
        {"losses",
         {{"droppedByAdapter",
           pictureNumbersFromPattern ? nlohmann::json(droppedByAdapter) : nlohmann::json(nullptr)},
          {"lostReportedByLibrary", lostReportedByLibrary},
          {"missingFromTimestamps", missingFromTimestamps ? nlohmann::json(*missingFromTimestamps)
                                                          : nlohmann::json(nullptr)},
          {"picturesOutOfOrder", picturesOutOfOrder}}},
        {"timestamps",
         {{"ticksPerSecond", ticksPerSecond},
          {"stampedIntervals", stampedIntervals},
          {"framePeriodMs", optionalNumber(framePeriodSeconds, 1000.0)},
          {"intervalMinMs", optionalNumber(intervalMinSeconds, 1000.0)},
          {"intervalMedianMs", optionalNumber(intervalMedianSeconds, 1000.0)},
          {"intervalMaxMs", optionalNumber(intervalMaxSeconds, 1000.0)}}},
        {"attributeRefusals", attributeRefusals},
        {"outputFolder", outputFolder},
        {"saved", saves},
        {"stopReason", stopReason},
    };
}
