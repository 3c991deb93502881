#pragma once
// What one acquisition delivered over time, for the report's plots: the time-stamp intervals,
// every loss event by cause, and the images received in each second of the run. Times are
// seconds since the acquisition started. The events of a cause add up to its figure in the
// AcquisitionSummary made from the same statistics.

#include <cstdint>
#include <optional>
#include <vector>

struct AcquisitionSeries {
    struct Interval {
        double seconds = 0.0;   // the later image's time stamp, on the run's clock
        double interval = 0.0;  // seconds since the image before
    };
    struct Loss {
        double seconds = 0.0;  // when the host learnt of it
        std::uint64_t count = 0;
    };

    double seconds = 0.0;  // length of the run
    std::optional<double> framePeriodSeconds;
    std::vector<Interval> intervals;
    // Before the image that arrived at `seconds` (gaps in the picture numbers); empty without the
    // test pattern's picture numbers.
    std::vector<Loss> droppedByAdapter;
    // The frame-grabber library's reports, when the host received them.
    std::vector<Loss> reportedByLibrary;
    // Periods without a frame before the image that arrived at `seconds` (free run only).
    std::vector<Loss> missingFromTimestamps;
    // Images received in second 0, 1, ...; the last second may be cut short by the end of the run.
    std::vector<std::uint64_t> imagesPerSecond;
};
