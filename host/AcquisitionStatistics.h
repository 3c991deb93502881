#pragma once
// Collects picture numbers and time stamps of the images the host received, and the losses the
// adapter reported, and works out the losses and time-stamp intervals of an acquisition.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/AcquisitionSummary.h"

class AcquisitionStatistics {
  public:
    // `timestamp` is missing for an image whose attributes the adapter refused.
    void addImage(std::uint64_t pictureNumber, std::optional<std::uint64_t> timestamp,
                  std::uint64_t bytes);
    // The frame-grabber library's report of frames lost for lack of a free buffer.
    void addReportedLoss(std::uint64_t count);

    std::uint64_t images() const { return images_.size(); }
    std::uint64_t reportedLoss() const { return reportedLoss_; }
    std::uint64_t droppedByAdapter() const;

    // Fills the delivery, loss and time-stamp fields of `summary`. `framePeriodTicks` is the
    // period of a free-running channel; without it no loss is read from the time stamps.
    void summarize(AcquisitionSummary& summary, double seconds, double ticksPerSecond,
                   std::optional<double> framePeriodTicks) const;

  private:
    struct Image {
        std::uint64_t pictureNumber;
        std::optional<std::uint64_t> timestamp;
    };

    std::vector<Image> images_;
    std::uint64_t bytes_ = 0;
    std::uint64_t reportedLoss_ = 0;
    // Running count, so the live progress line costs nothing per image.
    std::uint64_t dropped_ = 0;
};
