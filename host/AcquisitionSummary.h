#pragma once
// What one acquisition delivered, ready for the user as text or JSON. Losses are kept apart by
// cause: the adapter dropping or overwriting images (gaps in the picture numbers), the
// frame-grabber library losing frames for lack of a free buffer (OldestFirst's report), and frames
// missing from the time stamps of a free-running channel.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct AcquisitionSummary {
    struct SavedPicture {
        std::string file;
        std::uint64_t pictureNumber = 0;
    };

    // The channel and its set-up.
    int channelIndex = 0;
    std::string channelName;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t xOffset = 0;
    std::uint32_t yOffset = 0;
    int pixelFormatCode = 0;
    std::string pixelFormatName;
    std::string strategy;
    std::string transformation;
    std::string bufferCount;

    // Delivery.
    std::uint64_t frames = 0;
    double seconds = 0.0;
    std::uint64_t bytes = 0;  // 0 when the pixel layout is unknown
    std::uint64_t firstPicture = 0;
    std::uint64_t lastPicture = 0;
    std::string stopReason;

    // Losses by cause. Without the test pattern's picture numbers the adapter's drops are not
    // known.
    bool pictureNumbersFromPattern = true;
    std::uint64_t droppedByAdapter = 0;       // gaps in the picture numbers
    std::uint64_t picturesOutOfOrder = 0;     // a picture number not above the one before
    std::uint64_t lostReportedByLibrary = 0;  // "N images lost due buffer overflow"
    // Free run with a known frame period and at least one interval between stamped images.
    std::optional<std::uint64_t> missingFromTimestamps;

    // Time stamps.
    double ticksPerSecond = 0.0;
    std::uint64_t stampedIntervals = 0;  // intervals between images that both carry a time stamp
    std::optional<double> framePeriodSeconds;
    std::optional<double> intervalMinSeconds;
    std::optional<double> intervalMedianSeconds;
    std::optional<double> intervalMaxSeconds;

    // Attribute reads the adapter refused; the image was fetched with the geometry before.
    std::uint64_t attributeRefusals = 0;
    std::string firstAttributeRefusal;

    std::string outputFolder;
    std::vector<SavedPicture> saved;

    double framesPerSecond() const { return seconds > 0 ? frames / seconds : 0.0; }
    double bytesPerSecond() const { return seconds > 0 ? bytes / seconds : 0.0; }

    void writeText(std::ostream& out) const;
    nlohmann::json toJson() const;
};
