#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "acquisition/Buffer.h"
#include "acquisition/BufferCoordinator.h"
#include "acquisition/DescribedImage.h"
#include "acquisition/TakenImage.h"
#include "acquisition/ThreadDescriptions.h"

class BufferAccess;

// Decides, for every filled buffer the DMA port reports, whether it is queued for the host and
// which older images are given up, and how the host's fetch waits. The engine keeps one of each
// and chooses the one in use, only while acquisition is stopped.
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
    // getImage for the host's description of the image: the image stays current, and the
    // calling host thread's description (record) is set to this ring generation.
    DescribedImage describeImage(std::int64_t timeout, Description& record);
    // getImage for a copy: takes the image out of the queues, so that it reaches this caller
    // only and is not handed back before BufferAccess::finishCopy. With the calling host
    // thread's description (null when it never described this channel), fails when that
    // described an image of a ring that has been re-made or restarted since; a fetch that finds
    // an image uses the description up.
    TakenImage takeImage(std::int64_t timeout, Description* described);

    // The text of a fetch whose described image is gone.
    static constexpr const char* kDescribedImageGone =
        "The described image is gone: acquisition was restarted or its buffers re-made since "
        "GetImageAttributes.";

    // Acquisition is about to start on a clean ring; on the host thread that starts it.
    virtual void acquisitionStarting() {}

    void setCoordinator(std::shared_ptr<BufferCoordinator> coordinator);
    // Makes the oldest ready image current unless one is current already; throws Pending when
    // none arrives within timeout (100 ns units).
    void waitImage(std::int64_t timeout);

  protected:
    // Runs before every fetch (not before a plain wait): a strategy's own reason to refuse it.
    virtual void beforeFetch() {}

    std::atomic<std::int64_t> errorCode_{0};
    std::shared_ptr<BufferCoordinator> coordinator_;

  private:
    // Takes the access and makes an image current unless one is, waiting up to timeout.
    void awaitCurrent(BufferAccess& access, std::int64_t timeout);
};
