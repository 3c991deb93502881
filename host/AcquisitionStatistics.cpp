/*
 * Stores each received image's picture number, optional time stamp and arrival time in arrival
 * order, along with byte and reported-loss totals, and derives loss and interval figures from them
 * on demand. addImage keeps a running drop count. summarize and series walk the stored images
 * pairwise through the same three helpers, so their totals agree. Time-stamp figures come only
 * from neighbouring images that both carry a stamp. Loss is read from the stamps only when a
 * positive frame period is given.
 */
#include "host/AcquisitionStatistics.h"

#include <algorithm>
#include <cmath>

// Example: earlier picture 5 and later picture 9 give 3 dropped, and a first image numbered 4 also
// gives 3. A repeated or lower number gives 0, because the subtraction only runs when later
// exceeds before + 1.
std::uint64_t AcquisitionStatistics::gapBefore(const Image* earlier, const Image& later) {
    // Pictures are numbered from 1: those before the first one received were dropped too.
    const std::uint64_t before = earlier == nullptr ? 0 : earlier->pictureNumber;
    return later.pictureNumber > before + 1 ? later.pictureNumber - before - 1 : 0;
}

// A backwards step in the stamps gives no interval, so unsigned subtraction never wraps.
bool AcquisitionStatistics::intervalBetween(const Image& earlier, const Image& later) {
    return earlier.timestamp && later.timestamp && *later.timestamp >= *earlier.timestamp;
}

std::uint64_t AcquisitionStatistics::missingBetween(const Image& earlier, const Image& later,
                                                    std::optional<double> framePeriodTicks) {
    // A missing or non-positive period, no usable interval, or picture numbers that did not rise
    // all give 0.
    if (!framePeriodTicks || *framePeriodTicks <= 0 || !intervalBetween(earlier, later) ||
        later.pictureNumber <= earlier.pictureNumber) {
        return 0;
    }
    const double ticks = static_cast<double>(*later.timestamp - *earlier.timestamp);
    // Example: with a period of 1000 ticks, stamps 0 and 3100 round to 3 periods. Pictures 10 and
    // 11 delivered 1 frame, so 2 are reported missing.
    const auto periods = static_cast<std::uint64_t>(std::llround(ticks / *framePeriodTicks));
    const std::uint64_t delivered = later.pictureNumber - earlier.pictureNumber;
    return periods > delivered ? periods - delivered : 0;
}

void AcquisitionStatistics::addImage(std::uint64_t pictureNumber,
                                     std::optional<std::uint64_t> timestamp, std::uint64_t bytes,
                                     double seconds) {
    const Image image{pictureNumber, timestamp, seconds};
    // The gap counts from the previously received image, not the highest number so far. So 5, 3, 6
    // adds 0 and then 2.
    dropped_ += gapBefore(images_.empty() ? nullptr : &images_.back(), image);
    images_.push_back(image);
    bytes_ += bytes;
}

void AcquisitionStatistics::addReportedLoss(std::uint64_t count, double seconds) {
    reportedLoss_ += count;
    // A zero count adds no point to the series.
    if (count > 0) reportedLosses_.push_back({seconds, count});
}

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
        // This is counted before the stamp check, so unstamped images still count as out of order.
        if (later.pictureNumber <= earlier.pictureNumber) ++outOfOrder;
        if (!intervalBetween(earlier, later)) continue;
        intervals.push_back(static_cast<double>(*later.timestamp - *earlier.timestamp) /
                            ticksPerSecond);
        missing += missingBetween(earlier, later, framePeriodTicks);
    }
    summary.picturesOutOfOrder = outOfOrder;
    // These are reset so a reused summary keeps no value from an earlier run.
    summary.missingFromTimestamps.reset();
    summary.framePeriodSeconds.reset();
    summary.stampedIntervals = intervals.size();
    if (framePeriodTicks && *framePeriodTicks > 0) {
        summary.framePeriodSeconds = *framePeriodTicks / ticksPerSecond;
        // With a period but no interval, the value stays empty, meaning unknown, so 0 always means
        // checked and none missing.
        if (!intervals.empty()) summary.missingFromTimestamps = missing;
    }
    if (!intervals.empty()) {
        std::sort(intervals.begin(), intervals.end());
        summary.intervalMinSeconds = intervals.front();
        summary.intervalMaxSeconds = intervals.back();
        // Four sorted intervals give the mean of entries 1 and 2; three give entry 1.
        const std::size_t middle = intervals.size() / 2;
        summary.intervalMedianSeconds = intervals.size() % 2 == 1
                                            ? intervals[middle]
                                            : (intervals[middle - 1] + intervals[middle]) / 2;
    }
}

AcquisitionSeries AcquisitionStatistics::series(double seconds, double ticksPerSecond,
                                                std::optional<double> framePeriodTicks,
                                                bool pictureNumbersFromPattern) const {
    AcquisitionSeries series;
    series.seconds = seconds;
    if (framePeriodTicks && *framePeriodTicks > 0) {
        series.framePeriodSeconds = *framePeriodTicks / ticksPerSecond;
    }
    series.reportedByLibrary = reportedLosses_;

    // Time stamps go on the run's clock from the first stamped image, placed where it arrived.
    const Image* origin = nullptr;
    // A 2.3 s run gets 3 buckets. At least one bucket is made, so the clamp below always has a
    // last index.
    const std::size_t secondsCovered =
        seconds > 0 ? static_cast<std::size_t>(std::ceil(seconds)) : 0;
    series.imagesPerSecond.assign(std::max<std::size_t>(secondsCovered, 1), 0);
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const Image& image = images_[i];
        const Image* earlier = i > 0 ? &images_[i - 1] : nullptr;
        if (image.timestamp && origin == nullptr) origin = &image;
        if (pictureNumbersFromPattern) {
            // This uses the same arrival-order predecessor as addImage, so these points sum to
            // droppedByAdapter.
            if (const std::uint64_t dropped = gapBefore(earlier, image)) {
                series.droppedByAdapter.push_back({image.seconds, dropped});
            }
        }
        // origin is set by now: intervalBetween needs this image stamped, and the first stamped
        // image has already become origin.
        if (earlier != nullptr && intervalBetween(*earlier, image)) {
            // Signed: a stamp may lie before the origin's when the stamps went back in between.
            const double since = static_cast<double>(
                static_cast<std::int64_t>(*image.timestamp - *origin->timestamp));
            // Example: origin received at 0.5 s and this stamp 2000 ticks later at 1000 ticks/s
            // place the point at 2.5 s. Its value is the interval to the previous image.
            series.intervals.push_back(
                {origin->seconds + since / ticksPerSecond,
                 static_cast<double>(*image.timestamp - *earlier->timestamp) / ticksPerSecond});
            if (const std::uint64_t missing = missingBetween(*earlier, image, framePeriodTicks)) {
                series.missingFromTimestamps.push_back({image.seconds, missing});
            }
        }
        // Negative times go to bucket 0. Times past the end go to the last bucket, so 5.7 s in 3
        // buckets lands in index 2.
        const auto second = static_cast<std::size_t>(std::max(image.seconds, 0.0));
        ++series.imagesPerSecond[std::min(second, series.imagesPerSecond.size() - 1)];
    }
    // Only a run with no images and no length ends with an empty histogram.
    if (images_.empty() && secondsCovered == 0) series.imagesPerSecond.clear();
    return series;
}
