#pragma once

#include <atomic>
#include <cstdint>

#include "acquisition/AcquisitionStrategy.h"

class DmaPort;

// Never gives up a waiting image: frames that find no free buffer are lost inside the library,
// and the next fetch reports how many were lost since the last report.
class OldestFirstStrategy : public AcquisitionStrategy {
  public:
    explicit OldestFirstStrategy(std::weak_ptr<DmaPort> dmaPort);
    void newBuffer(std::weak_ptr<Buffer> buffer) override;
    // The library counts losses from each start, so the reported count starts again too.
    void acquisitionStarting() override;

  protected:
    // Reports the frames the library lost since the last report, instead of an image.
    void beforeFetch() override;

  private:
    std::weak_ptr<DmaPort> dmaPort_;
    // The library's lost count at the last report; host threads.
    std::atomic<std::int64_t> reportedLost_{0};
};
