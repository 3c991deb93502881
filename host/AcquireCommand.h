#pragma once
// `vaxo-host acquire`: sets a channel up, runs the vision host's cycle (WaitForIntegration,
// GetImageAttributes, GetImage) for a number of frames or a time, saves every k-th image as PNG
// and ends with a summary of what was delivered and what was lost, by cause, and, when asked, an
// HTML report of the same with pictures and plots.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/AdapterLibrary.h"

class AcquireCommand {
  public:
    struct Options {
        int channel = 0;
        std::optional<std::uint32_t> width;   // default: the channel's current width
        std::optional<std::uint32_t> height;  // default: the channel's current height
        std::uint32_t xOffset = 0;
        std::uint32_t yOffset = 0;
        std::optional<std::string> bufferCount;
        std::optional<std::string> strategy;
        std::optional<std::string> transformation;
        std::optional<std::string> pixelFormat;  // frame-grabber format name or number
        std::optional<double> frameRate;         // frame-grabber parameter "FrameRate"
        std::vector<std::string> settings;       // NAME=VALUE feature writes, in order
        std::uint64_t frames = 0;                // 0: as many as the duration allows
        double duration = 0.0;                   // seconds; 0: until the frame count
        std::uint64_t saveEvery = 0;             // 0: save no picture
        std::string output = "vaxo-host-pictures";
        std::string report;  // HTML page of the acquisition; empty: none
        bool json = false;
        double stallTimeout = 5.0;
        bool progress = true;
        bool pictureNumbers = true;  // read picture numbers from the test pattern
    };

    // Frame-grabber format numbers by name ("Gray8", "RGB24", ...); throws HostError(BadUsage).
    static int grabberFormatNumber(const std::string& text);

    // Prints the summary to `out` and progress to `progress`, then writes the report. Throws
    // HostError when the channel cannot be used or set up, and after the summary and the report
    // when the acquisition failed or stalled or the report cannot be written (the acquisition's
    // failure wins; the report's is then printed to `progress`).
    static void run(AdapterLibrary& adapter, const Options& options, std::ostream& out,
                    std::ostream& progress, bool progressIsTerminal);
};
