#include "host/AcquisitionStatistics.h"

#include <algorithm>
#include <cmath>

void AcquisitionStatistics::addImage(std::uint64_t pictureNumber,
                                     std::optional<std::uint64_t> timestamp, std::uint64_t bytes) {
    // Pictures are numbered from 1: those before the first one received were dropped too.
    const std::uint64_t before = images_.empty() ? 0 : images_.back().pictureNumber;
    if (pictureNumber > before + 1) dropped_ += pictureNumber - before - 1;
    images_.push_back({pictureNumber, timestamp});
    bytes_ += bytes;
}

void AcquisitionStatistics::addReportedLoss(std::uint64_t count) { reportedLoss_ += count; }

std::uint64_t AcquisitionStatistics::droppedByAdapter() const { return dropped_; }

void AcquisitionStatistics::summarize(AcquisitionSummary& summary, double seconds,
                                      double ticksPerSecond,
                                      std::optional<double> framePeriodTicks) const {
    summary.frames = images_.size();
    summary.seconds = seconds;
    summary.bytes = bytes_;
    summary.droppedByAdapter = dropped_;
    summary.lostReportedByLibrary = reportedLoss_;
    summary.ticksPerSecond = ticksPerSecond;
    summary.firstPicture = images_.empty() ? 0 : images_.front().pictureNumber;
    summary.lastPicture = images_.empty() ? 0 : images_.back().pictureNumber;

    std::vector<double> intervals;
    std::uint64_t outOfOrder = 0;
    std::uint64_t missing = 0;
    for (std::size_t i = 1; i < images_.size(); ++i) {
        const Image& earlier = images_[i - 1];
        const Image& later = images_[i];
        if (later.pictureNumber <= earlier.pictureNumber) ++outOfOrder;
        if (!earlier.timestamp || !later.timestamp || *later.timestamp < *earlier.timestamp) {
            continue;
        }
        const double ticks = static_cast<double>(*later.timestamp - *earlier.timestamp);
        intervals.push_back(ticks / ticksPerSecond);
        if (framePeriodTicks && *framePeriodTicks > 0 &&
            later.pictureNumber > earlier.pictureNumber) {
            // Periods that passed, less the frames the library delivered in them (the adapter's
            // drops among those are counted by picture number already).
            const auto periods =
                static_cast<std::uint64_t>(std::llround(ticks / *framePeriodTicks));
            const std::uint64_t delivered = later.pictureNumber - earlier.pictureNumber;
            if (periods > delivered) missing += periods - delivered;
        }
    }
    summary.picturesOutOfOrder = outOfOrder;
    summary.missingFromTimestamps.reset();
    summary.framePeriodSeconds.reset();
    summary.stampedIntervals = intervals.size();
    if (framePeriodTicks && *framePeriodTicks > 0) {
        summary.framePeriodSeconds = *framePeriodTicks / ticksPerSecond;
        if (!intervals.empty()) summary.missingFromTimestamps = missing;
    }
    if (!intervals.empty()) {
        std::sort(intervals.begin(), intervals.end());
        summary.intervalMinSeconds = intervals.front();
        summary.intervalMaxSeconds = intervals.back();
        const std::size_t middle = intervals.size() / 2;
        summary.intervalMedianSeconds = intervals.size() % 2 == 1
                                            ? intervals[middle]
                                            : (intervals[middle - 1] + intervals[middle]) / 2;
    }
}
