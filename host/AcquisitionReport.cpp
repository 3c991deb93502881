/*
 * Builds the self-contained HTML report of one acquisition. The anonymous-namespace helpers each
 * render one part (set-up table, summary and loss table, and three SVG plots through SvgPlot) into
 * a string. AcquisitionReport holds the only state: addPicture runs once per saved picture during
 * the loop and keeps a thinned set of scaled-down copies in thumbnails_, picturesSeen_ and
 * stride_. html and write are const and only read that state, so every addPicture call must come
 * before them for its picture to appear. write builds the whole page first and only then hands it
 * to OutputFile.
 */
#include "host/AcquisitionReport.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "host/Base64.h"
#include "host/HostError.h"
#include "host/HtmlText.h"
#include "host/OutputFile.h"
#include "host/PngEncoder.h"
#include "host/SvgPlot.h"

namespace {

// Series with no more points than this are drawn with a dot on each point as well.
constexpr std::size_t kMaxDottedIntervals = 200;
// Room above the highest value of a plot.
constexpr double kHeadroom = 1.15;
// The last second of a run, when shorter than this, is too short to give a rate.
constexpr double kShortestRatedSecond = 0.2;

// Embedded in the page's head so nothing is fetched; the class names here must match the cssClass
// strings passed to SvgPlot below ("intervals", "loss-adapter", "fps-bar partial", "expected-rate"
// and so on), or those marks lose their colours.
constexpr const char* kStyle = R"(
body { font-family: sans-serif; color: #222; margin: 24px; max-width: 940px; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin-top: 28px; } h3 { font-size: 15px; }
table { border-collapse: collapse; }
th, td { text-align: left; vertical-align: top; padding: 2px 14px 2px 0; }
th { font-weight: normal; color: #555; }
td.figure { text-align: right; font-variant-numeric: tabular-nums; }
p.explain { color: #555; font-size: 14px; max-width: 900px; }
.thumbnails { display: flex; flex-wrap: wrap; gap: 10px; }
figure { margin: 0; }
figure img { border: 1px solid #bbb; display: block; }
figcaption { font-size: 12px; color: #555; }
svg.plot { display: block; background: #fff; }
svg text { font-size: 12px; fill: #444; }
.grid { stroke: #e6e6e6; }
.frame { fill: none; stroke: #999; }
.intervals { fill: none; stroke: #1f77b4; stroke-width: 1.2; }
.interval-point { fill: #1f77b4; }
.expected-period, .expected-rate { stroke: #2ca02c; stroke-width: 1.5; stroke-dasharray: 6 4; }
.loss-adapter { fill: #d62728; }
.loss-library { fill: #ff7f0e; }
.loss-timestamps { fill: #9467bd; }
.fps-bar { fill: #1f77b4; }
.fps-bar.partial { fill-opacity: 0.4; }
)";

// Fixed notation with exactly `precision` decimals, never scientific; e.g. fixed(0.0166667, 3)
// gives "0.017" and fixed(25.0, 2) gives "25.00".
std::string fixed(double value, int precision) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(precision) << value;
    return text.str();
}

// As the text summary writes them.
std::string milliseconds(double seconds) { return fixed(seconds * 1000.0, 3) + " ms"; }

// Singular only for exactly one: 1 gives "1 frame", while 0 and 2 give "0 frames" and "2 frames".
std::string frames(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

// A table row: the name as it is (the tool's own text), the value escaped.
void row(std::ostringstream& out, const char* name, const std::string& value) {
    out << "<tr><th>" << name << "</th><td>" << HtmlText::escape(value) << "</td></tr>\n";
}

// Rows come out in this fixed order; every value that can come from the adapter or the options
// (channel name, format name, strategy) goes through row, which escapes it.
std::string setupSection(const AcquisitionSummary& summary) {
    std::ostringstream out;
    out << "<section id=\"setup\">\n<h2>Set-up</h2>\n<table>\n";
    row(out, "channel", std::to_string(summary.channelIndex) + " \"" + summary.channelName + "\"");
    row(out, "window",
        std::to_string(summary.width) + " x " + std::to_string(summary.height) + " at (" +
            std::to_string(summary.xOffset) + ", " + std::to_string(summary.yOffset) + ")");
    row(out, "pixel format",
        summary.pixelFormatName + " (format code " + std::to_string(summary.pixelFormatCode) + ")");
    row(out, "strategy", summary.strategy);
    row(out, "transformation", summary.transformation);
    row(out, "buffers", summary.bufferCount);
    if (summary.framePeriodSeconds) {
        // Derives the rate from the period; e.g. a period of 0.04 s prints "free run, 40.000 ms
        // (25.00 frames/s)".
        row(out, "frame period",
            "free run, " + milliseconds(*summary.framePeriodSeconds) + " (" +
                fixed(1.0 / *summary.framePeriodSeconds, 2) + " frames/s)");
    } else {
        row(out, "frame period", "not known (not a free-running channel with a frame rate)");
    }
    // Rounded to whole ticks, since the clock rate is printed as an integer figure.
    row(out, "time stamps", fixed(summary.ticksPerSecond, 0) + " ticks per second");
    row(out, "picture numbers",
        summary.pictureNumbersFromPattern
            ? "from the test pattern (first 8 bytes of every frame)"
            : "not read (--no-picture-numbers): the adapter's drops are not known");
    out << "</table>\n</section>\n";
    return out.str();
}

// The figures of AcquisitionSummary::writeText, in the same words and precision.
std::string summarySection(const AcquisitionSummary& summary, const AcquisitionSeries& series) {
    std::ostringstream out;
    out << "<section id=\"summary\">\n<h2>Summary</h2>\n<table>\n";
    std::string delivered = frames(summary.frames) + " in " + fixed(summary.seconds, 3) +
                            " s: " + fixed(summary.framesPerSecond(), 2) + " frames/s";
    // Decimal megabytes (divided by 1e6); the rate is left out entirely when no bytes were counted
    // rather than printing 0.00 MB/s.
    if (summary.bytes > 0) delivered += ", " + fixed(summary.bytesPerSecond() / 1e6, 2) + " MB/s";
    row(out, "delivered", delivered);
    // First and last picture numbers only mean something when frames arrived and the numbers were
    // read from the pattern, so the row is otherwise omitted.
    if (summary.frames > 0 && summary.pictureNumbersFromPattern) {
        row(out, "pictures",
            std::to_string(summary.firstPicture) + " to " + std::to_string(summary.lastPicture));
    }
    // Only the minimum is tested, yet the median and maximum are dereferenced too, so the three
    // must be set together.
    if (summary.intervalMinSeconds) {
        row(out, "time stamp intervals",
            "min " + milliseconds(*summary.intervalMinSeconds) + ", median " +
                milliseconds(*summary.intervalMedianSeconds) + ", max " +
                milliseconds(*summary.intervalMaxSeconds));
    }
    if (summary.attributeRefusals > 0) {
        row(out, "attributes",
            "refused " + std::to_string(summary.attributeRefusals) +
                " times (first: " + summary.firstAttributeRefusal +
                "); those images were fetched with the geometry before");
    }
    // With one saved file only its name is shown; with more, the first and last names bracket the
    // range.
    if (!summary.saved.empty()) {
        std::string saved = std::to_string(summary.saved.size()) + " pictures in " +
                            summary.outputFolder + " (" + summary.saved.front().file;
        if (summary.saved.size() > 1) saved += " ... " + summary.saved.back().file;
        row(out, "saved", saved + ")");
    }
    row(out, "stopped", summary.stopReason);
    out << "</table>\n";

    out << "<h3>Losses by cause</h3>\n<table id=\"losses-table\">\n"
        << "<tr><th>cause</th><th>frames</th><th>events</th></tr>\n";
    // Cause and figure are escaped; the events column is not, because every caller passes digits
    // from std::to_string or an empty string.
    const auto lossRow = [&out](const std::string& cause, const std::string& figure,
                                const std::string& events) {
        out << "<tr><td>" << HtmlText::escape(cause) << "</td><td class=\"figure\">"
            << HtmlText::escape(figure) << "</td><td class=\"figure\">" << events << "</td></tr>\n";
    };
    // The frames column is the summary's total, the events column counts the series' entries for
    // that cause; e.g. 3 gaps of 2 frames each show 6 frames and 3 events.
    if (summary.pictureNumbersFromPattern) {
        lossRow("dropped or overwritten by the adapter (gaps in picture numbers)",
                std::to_string(summary.droppedByAdapter),
                std::to_string(series.droppedByAdapter.size()));
    } else {
        lossRow("dropped or overwritten by the adapter (gaps in picture numbers)",
                "not known (no picture numbers)", "");
    }
    lossRow("lost by the frame-grabber library (its buffer overflow report)",
            std::to_string(summary.lostReportedByLibrary),
            std::to_string(series.reportedByLibrary.size()));
    // Dereferences framePeriodSeconds as well, so a missing-frame count must only exist together
    // with a known frame period.
    if (summary.missingFromTimestamps) {
        lossRow("missing from the time stamps (free run, period " +
                    milliseconds(*summary.framePeriodSeconds) + ")",
                std::to_string(*summary.missingFromTimestamps),
                std::to_string(series.missingFromTimestamps.size()));
    } else {
        // Picks which reason to print: no interval between stamped images at all takes precedence
        // over the lack of a free-running period.
        lossRow("missing from the time stamps",
                summary.stampedIntervals == 0
                    ? "not known (no interval between time-stamped images)"
                    : "not known (no free-running frame period)",
                "");
    }
    // Out-of-order pictures get a row only when there were some, and are labelled as not a loss so
    // they are not added to the others.
    if (summary.picturesOutOfOrder > 0) {
        lossRow("pictures out of order (not a loss)", std::to_string(summary.picturesOutOfOrder),
                "");
    }
    out << "</table>\n</section>\n";
    return out.str();
}

// Both axes start from known limits: x from the run's length, y from the expected period, so the
// dashed period line always fits. E.g. period 40 ms and a largest interval of 80 ms gives a y
// range of 80 × 1.15 = 92 ms.
std::string intervalsPlot(const AcquisitionSeries& series) {
    double xMax = series.seconds;
    double yMax = series.framePeriodSeconds.value_or(0.0) * 1000.0;
    std::vector<SvgPlot::Point> points;
    points.reserve(series.intervals.size());
    for (const AcquisitionSeries::Interval& interval : series.intervals) {
        points.push_back({interval.seconds, interval.interval * 1000.0});
        xMax = std::max(xMax, interval.seconds);
        yMax = std::max(yMax, interval.interval * 1000.0);
    }
    SvgPlot plot("frame-intervals", xMax, "seconds since the start (time stamps)", yMax * kHeadroom,
                 "interval (ms)");
    plot.polyline(points, "intervals");
    // Dots per point are drawn only for up to 200 points; beyond that the line alone is drawn.
    if (points.size() <= kMaxDottedIntervals) plot.dots(points, "interval-point");
    if (series.framePeriodSeconds) {
        plot.horizontalLine(*series.framePeriodSeconds * 1000.0, "expected-period",
                            "period " + fixed(*series.framePeriodSeconds * 1000.0, 3) + " ms");
    }
    // With no points the plot still has axes and carries this note instead of an empty area.
    if (points.empty()) plot.note("no interval between time-stamped images");
    return plot.svg();
}

// One row of the losses plot; `events` borrows a vector of the series and is only valid while
// lossesPlot runs.
struct LossLane {
    const std::vector<AcquisitionSeries::Loss>* events;
    const char* cssClass;
    const char* what;  // for the tooltip: "<n> frames <what>"
    std::string name;
};

// The order of this list fixes the lane indexes used below: 0 adapter drops, 1 library reports, 2
// missing time stamps.
std::string lossesPlot(const AcquisitionSummary& summary, const AcquisitionSeries& series) {
    const std::vector<LossLane> lanes = {
        {&series.droppedByAdapter, "loss-adapter", "dropped by the adapter",
         "adapter drops: " + (summary.pictureNumbersFromPattern
                                  ? std::to_string(summary.droppedByAdapter)
                                  : std::string("not known"))},
        {&series.reportedByLibrary, "loss-library", "lost by the library (its report)",
         "library reports: " + std::to_string(summary.lostReportedByLibrary)},
        {&series.missingFromTimestamps, "loss-timestamps", "missing from the time stamps",
         "missing in time stamps: " + (summary.missingFromTimestamps
                                           ? std::to_string(*summary.missingFromTimestamps)
                                           : std::string("not known"))},
    };
    // An event later than the run's recorded length still widens the x axis so its mark is not cut
    // off.
    double xMax = series.seconds;
    for (const LossLane& lane : lanes) {
        for (const AcquisitionSeries::Loss& loss : *lane.events)
            xMax = std::max(xMax, loss.seconds);
    }
    // The y range is 1.0 because lane marks are drawn with a height fraction between 0 and 1, not
    // a frame count.
    SvgPlot plot("losses", xMax, "seconds since the start (arrival at the host)", 1.0, "");
    std::vector<std::string> names;
    for (const LossLane& lane : lanes) names.push_back(lane.name);
    plot.useLanes(names);

    // Events one pixel cannot tell apart become one mark with their counts added up.
    const double bucket = plot.xPerPixel();
    std::vector<std::vector<AcquisitionSeries::Loss>> marks(lanes.size());
    std::uint64_t largest = 0;
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
        for (const AcquisitionSeries::Loss& loss : *lanes[lane].events) {
            std::vector<AcquisitionSeries::Loss>& merged = marks[lane];
            if (!merged.empty() &&
                std::floor(merged.back().seconds / bucket) == std::floor(loss.seconds / bucket)) {
                merged.back().count += loss.count;
            } else {
                merged.push_back(loss);
            }
            // The largest merged count is taken over all lanes, so heights compare across lanes
            // rather than within each.
            largest = std::max(largest, merged.back().count);
        }
    }
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
        for (const AcquisitionSeries::Loss& mark : marks[lane]) {
            // The height grows with the count, on a square-root scale so that one frame shows.
            const double fraction =
                std::sqrt(static_cast<double>(mark.count) / static_cast<double>(largest));
            plot.laneMark(
                lane, mark.seconds, fraction, lanes[lane].cssClass,
                {{"data-seconds", fixed(mark.seconds, 3)},
                 {"data-count", std::to_string(mark.count)}},
                fixed(mark.seconds, 3) + " s: " + frames(mark.count) + " " + lanes[lane].what);
        }
    }
    // The note appears when no lane had a counted frame, so the plot is not mistaken for a failed
    // render.
    if (largest == 0) plot.note("no loss");
    return plot.svg();
}

// A run of zero length falls back to one unit per counted second so the x axis still has a width.
std::string ratePlot(const AcquisitionSeries& series) {
    const double xMax =
        series.seconds > 0 ? series.seconds : static_cast<double>(series.imagesPerSecond.size());
    // A second cut short by the end of the run shows as a rate, when it is long enough for one.
    struct Bar {
        double start;
        double end;
        std::uint64_t images;
    };
    std::vector<Bar> bars;
    double yMax = 0.0;
    for (std::size_t second = 0; second < series.imagesPerSecond.size(); ++second) {
        // Each bar ends at the next whole second or at the end of the run. E.g. a 3.5 s run with 4
        // counted seconds makes the last bar span 3 to 3.5 s; a 3.1 s run gives a 0.1 s bar, which
        // is skipped.
        const Bar bar{static_cast<double>(second),
                      std::min(static_cast<double>(second) + 1.0, xMax),
                      series.imagesPerSecond[second]};
        if (bar.end - bar.start < kShortestRatedSecond) continue;
        // The y range follows the rate, images divided by the bar's length, not the raw count; 10
        // images in 0.5 s count as 20 per second.
        yMax = std::max(yMax, bar.images / (bar.end - bar.start));
        bars.push_back(bar);
    }
    std::optional<double> expected;
    if (series.framePeriodSeconds) expected = 1.0 / *series.framePeriodSeconds;
    if (expected) yMax = std::max(yMax, *expected);

    SvgPlot plot("frames-per-second", xMax, "second of the run", yMax * kHeadroom,
                 "images per second");
    for (const Bar& bar : bars) {
        const double length = bar.end - bar.start;
        // The small tolerance keeps a full second whose end came out a hair under 1.0 from being
        // drawn as partial.
        const bool partial = length < 1.0 - 1e-9;
        std::string tooltip =
            "second " + fixed(bar.start, 0) + ": " + std::to_string(bar.images) + " images";
        if (partial) tooltip += " in its first " + fixed(length, 3) + " s";
        // Partial bars get the extra class that makes them paler, and their tooltip gives the real
        // count and length behind the rate.
        plot.bar(bar.start, bar.end, bar.images / length, partial ? "fps-bar partial" : "fps-bar",
                 tooltip);
    }
    if (expected) {
        plot.horizontalLine(*expected, "expected-rate", "expected " + fixed(*expected, 2) + "/s");
    }
    // Shown when every second was shorter than 0.2 s or none was counted.
    if (bars.empty()) plot.note("no whole second");
    return plot.svg();
}

}  // namespace

// The scale is never above 1, so pictures are only shrunk. E.g. 640 x 480 into 160 x 120 gives
// 0.25 and 160 x 120; 2000 x 10 gives 0.08, 160 x 1, where the max with 1 keeps the height from
// rounding to 0.
PngImage AcquisitionReport::thumbnail(const PngImage& picture, std::uint32_t maxWidth,
                                      std::uint32_t maxHeight) {
    const double scale = std::min({1.0, static_cast<double>(maxWidth) / picture.width,
                                   static_cast<double>(maxHeight) / picture.height});
    PngImage small;
    small.width = static_cast<std::uint32_t>(std::max(1L, std::lround(picture.width * scale)));
    small.height = static_cast<std::uint32_t>(std::max(1L, std::lround(picture.height * scale)));
    small.bitDepth = 8;
    small.channels = picture.channels;
    small.samples.resize(static_cast<std::size_t>(small.width) * small.height * small.channels);
    // A 16-bit sample's high byte comes first.
    const std::size_t sampleBytes = picture.bitDepth / 8;
    const std::size_t pixelBytes = sampleBytes * picture.channels;
    const std::size_t rowBytes = picture.rowBytes();
    std::vector<std::uint64_t> sums(small.channels);
    std::uint8_t* out = small.samples.data();
    for (std::uint32_t ty = 0; ty < small.height; ++ty) {
        // Source rows are split into whole, contiguous ranges; e.g. 480 rows into 120 gives rows 0
        // to 3 for the first output row. The max with y0 + 1 guarantees at least one source row.
        const std::uint64_t y0 = static_cast<std::uint64_t>(ty) * picture.height / small.height;
        const std::uint64_t y1 =
            std::max(y0 + 1, static_cast<std::uint64_t>(ty + 1) * picture.height / small.height);
        for (std::uint32_t tx = 0; tx < small.width; ++tx) {
            const std::uint64_t x0 = static_cast<std::uint64_t>(tx) * picture.width / small.width;
            const std::uint64_t x1 =
                std::max(x0 + 1, static_cast<std::uint64_t>(tx + 1) * picture.width / small.width);
            std::fill(sums.begin(), sums.end(), 0);
            for (std::uint64_t y = y0; y < y1; ++y) {
                // Rows are stepped by rowBytes, not width times pixel size, so any row padding the
                // image carries is skipped.
                const std::uint8_t* pixel = picture.samples.data() + y * rowBytes + x0 * pixelBytes;
                for (std::uint64_t x = x0; x < x1; ++x, pixel += pixelBytes) {
                    for (int c = 0; c < picture.channels; ++c) sums[c] += pixel[c * sampleBytes];
                }
            }
            // Rounded to nearest with halves up; e.g. a sum of 10 over 4 pixels gives (10 + 2) / 4
            // = 3.
            const std::uint64_t count = (y1 - y0) * (x1 - x0);
            for (int c = 0; c < small.channels; ++c) {
                *out++ = static_cast<std::uint8_t>((sums[c] + count / 2) / count);
            }
        }
    }
    return small;
}

void AcquisitionReport::addPicture(const std::string& file, std::uint64_t pictureNumber,
                                   const PngImage& picture) {
    // The index advances on every call, skipped or not, so kept indexes stay positions among all
    // saved pictures and the stride stays even.
    const std::size_t index = picturesSeen_++;
    // Checked before any scaling, so pictures that would be discarded anyway cost nothing.
    if (index % stride_ != 0) return;
    // A picture with no size or fewer samples than its rows need is not scaled, but it has already
    // been counted above.
    if (picture.width == 0 || picture.height == 0 ||
        picture.samples.size() < picture.rowBytes() * picture.height) {
        return;
    }
    thumbnails_.push_back(
        {index, file, pictureNumber, thumbnail(picture, kThumbnailWidth, kThumbnailHeight)});
    // E.g. with at most 12: pictures 0 to 12 make 13, so the stride becomes 2 and 0, 2, ..., 12
    // stay (7). Then 14 to 24 are added, making 13 again, so the stride becomes 4 and 0, 4, ...,
    // 24 stay.
    if (thumbnails_.size() > kMaxThumbnails) {
        // Every other one goes: those kept stay evenly spread, the first one among them.
        stride_ *= 2;
        thumbnails_.erase(
            std::remove_if(thumbnails_.begin(), thumbnails_.end(),
                           [this](const Thumbnail& kept) { return kept.index % stride_ != 0; }),
            thumbnails_.end());
    }
}

// Fewer thumbnails than saved files gets the "shown, evenly spread" note; that covers thinning and
// pictures skipped as invalid.
std::string AcquisitionReport::thumbnailsSection(const AcquisitionSummary& summary) const {
    std::ostringstream out;
    out << "<section id=\"pictures\">\n<h2>Saved pictures</h2>\n";
    if (summary.saved.empty()) {
        out << "<p class=\"explain\">No picture was saved (see --save-every).</p>\n";
    } else {
        out << "<p class=\"explain\">" << summary.saved.size() << " saved in "
            << HtmlText::escape(summary.outputFolder);
        if (thumbnails_.size() < summary.saved.size()) {
            out << "; " << thumbnails_.size() << " of them shown, evenly spread";
        }
        out << ". Scaled down; the files hold every pixel.</p>\n";
    }
    out << "<div class=\"thumbnails\">\n";
    for (const Thumbnail& kept : thumbnails_) {
        const std::string file = HtmlText::escape(kept.file);
        // Each thumbnail is PNG-encoded and base64-encoded straight into a data: URI, which keeps
        // the page self-contained; the escaped file name serves as both alt text and caption.
        out << "<figure><img class=\"thumbnail\" width=\"" << kept.image.width << "\" height=\""
            << kept.image.height << "\" alt=\"" << file << "\" src=\"data:image/png;base64,"
            << Base64::encode(PngEncoder::encode(kept.image, PngEncoder::Compression::Small))
            << "\"><figcaption>" << file << ", picture " << kept.pictureNumber
            << "</figcaption></figure>\n";
    }
    out << "</div>\n</section>\n";
    return out.str();
}

// The title is escaped in both places because the channel name comes from the adapter.
std::string AcquisitionReport::html(const AcquisitionSummary& summary,
                                    const AcquisitionSeries& series) const {
    const std::string title = "Acquisition on channel " + std::to_string(summary.channelIndex) +
                              " \"" + summary.channelName + "\"";
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << HtmlText::escape(title) << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n"
        << "<h1>" << HtmlText::escape(title) << "</h1>\n";
    // Sections appear in this order; only the pictures section reads the object's kept thumbnails.
    out << setupSection(summary) << summarySection(summary, series) << thumbnailsSection(summary);

    out << "<section id=\"plots\">\n";
    out << "<h2>Frame intervals</h2>\n<p class=\"explain\">Time between the time stamps of "
           "consecutive images, in milliseconds, placed on the run's clock by the first stamped "
           "image's arrival. The dashed line is the expected frame period of a free-running "
           "channel; a point well above it means frames went missing or came late.</p>\n"
        << intervalsPlot(series);
    out << "<h2>Losses by cause</h2>\n<p class=\"explain\">One mark per loss event, when the "
           "host learnt of it, its height growing with the frames lost (hover for the count). "
           "Adapter drops are gaps in the picture numbers; library reports are the "
           "frame-grabber library's buffer overflow reports; missing in time stamps are frame "
           "periods that passed without a frame. A frame the library lost usually shows both as "
           "a report and in the time stamps. Events closer than one pixel share a mark.</p>\n"
        << lossesPlot(summary, series);
    out << "<h2>Frames per second</h2>\n<p class=\"explain\">Images the host received in each "
           "second of the run. A paler last bar is the rate of a second the run cut short (not "
           "drawn when shorter than 0.2 s). The dashed line is the expected rate of a "
           "free-running channel.</p>\n"
        << ratePlot(series);
    out << "</section>\n</body>\n</html>\n";
    return out.str();
}

// The page is built in full before anything is written, so a rendering failure leaves the file
// untouched. Only runtime_error from rendering is turned into HostError(OutputFailed) here;
// whatever OutputFile::write throws passes through unchanged.
void AcquisitionReport::write(const std::string& path, const AcquisitionSummary& summary,
                              const AcquisitionSeries& series) const {
    std::string page;
    try {
        page = html(summary, series);
    } catch (const std::runtime_error& error) {
        throw HostError(ExitCode::OutputFailed, "cannot write " + path + ": " + error.what());
    }
    OutputFile::write(path, page.data(), page.size());
}
