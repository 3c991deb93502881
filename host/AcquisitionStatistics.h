#pragma once
// Collects picture numbers, time stamps and arrival times of the images the host received, and
// the losses the adapter reported, and works out the losses and time-stamp intervals of an
// acquisition: as totals for the summary and over time for the report.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/AcquisitionSeries.h"
#include "host/AcquisitionSummary.h"

class AcquisitionStatistics {
  public:
    // Room for `images` records, so that the acquisition loop does not grow the records (a copy
    // of all of them) while frames arrive.
    void reserve(std::size_t images) { images_.reserve(images); }

    // `timestamp` is missing for an image whose attributes the adapter refused; `seconds` is
    // when the host received the image, since the start of the acquisition.
    void addImage(std::uint64_t pictureNumber, std::optional<std::uint64_t> timestamp,
                  std::uint64_t bytes, double seconds);
    // The frame-grabber library's report of frames lost for lack of a free buffer, received
    // `seconds` after the start.
    void addReportedLoss(std::uint64_t count, double seconds);

    std::uint64_t images() const { return images_.size(); }
    std::uint64_t reportedLoss() const { return reportedLoss_; }
    std::uint64_t droppedByAdapter() const;

    // Fills the delivery, loss and time-stamp fields of `summary`. `framePeriodTicks` is the
    // period of a free-running channel; without it no loss is read from the time stamps.
    void summarize(AcquisitionSummary& summary, double seconds, double ticksPerSecond,
                   std::optional<double> framePeriodTicks) const;
    // The same over time; `pictureNumbersFromPattern` false leaves the adapter's drops out, as
    // the summary does.
    AcquisitionSeries series(double seconds, double ticksPerSecond,
                             std::optional<double> framePeriodTicks,
                             bool pictureNumbersFromPattern) const;

  private:
    struct Image {
        std::uint64_t pictureNumber;
        std::optional<std::uint64_t> timestamp;
        double seconds;
    };

    // Pictures dropped before `later` (numbered from 1; `earlier` is null for the first image).
    static std::uint64_t gapBefore(const Image* earlier, const Image& later);
    // Periods that passed between two stamped images, less the frames the library delivered in
    // them (the adapter's drops among those are counted by picture number already).
    static std::uint64_t missingBetween(const Image& earlier, const Image& later,
                                        std::optional<double> framePeriodTicks);
    static bool intervalBetween(const Image& earlier, const Image& later);

    std::vector<Image> images_;
    std::vector<AcquisitionSeries::Loss> reportedLosses_;
    std::uint64_t bytes_ = 0;
    std::uint64_t reportedLoss_ = 0;
    // Running count, so the live progress line costs nothing per image.
    std::uint64_t dropped_ = 0;
};
