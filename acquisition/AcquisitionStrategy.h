#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "acquisition/Buffer.h"
#include "acquisition/BufferCoordinator.h"

// Decides, for every filled buffer the DMA port reports, whether it is queued for the host and
// which older images are given up, and how the host's fetch waits. Replaced as a whole by the
// engine, only while acquisition is stopped.
//
// Threads: newBuffer runs on the frame-grabber library's acquisition thread; waitImage and
// getImage on the host's threads. Both sides work on the queues under the coordinator's mutex.
class AcquisitionStrategy {
  public:
    virtual ~AcquisitionStrategy() = default;

    virtual void newBuffer(std::weak_ptr<Buffer> buffer) = 0;
    // A non-zero code makes every following wait fail with its rv error text.
    virtual void setError(std::int64_t code);
    // Waits up to timeout (100 ns units) for an image, makes it current and returns it.
    virtual std::weak_ptr<Buffer> getImage(std::int64_t timeout);

    // Acquisition is about to start on a clean ring; on the host thread that starts it.
    virtual void acquisitionStarting() {}

    void setCoordinator(std::shared_ptr<BufferCoordinator> coordinator);
    // Makes the oldest ready image current unless one is current already; throws Pending when
    // none arrives within timeout (100 ns units).
    void waitImage(std::int64_t timeout);

  protected:
    std::atomic<std::int64_t> errorCode_{0};
    std::shared_ptr<BufferCoordinator> coordinator_;

  private:
    // waitImage, and returns the current image from the same hold of the mutex.
    std::weak_ptr<Buffer> waitCurrent(std::int64_t timeout);
};
