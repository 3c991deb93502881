#pragma once

#include <cstdint>

// The hook through which the frame-grabber library's per-picture callback reaches a DMA port.
// Called on the library's acquisition thread.
class AcqCallbackObserver {
  public:
    virtual void pictureReceived(std::int64_t pictureNumber) = 0;

  protected:
    ~AcqCallbackObserver() = default;
};
