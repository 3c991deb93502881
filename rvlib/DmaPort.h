#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "acquisition/Buffer.h"
#include "acquisition/ImageGeometry.h"
#include "features/FeatureContainer.h"
#include "features/FeatureObserverCallback.h"
#include "features/NumberFeature.h"
#include "platform/RecursiveMutex.h"
#include "rvlib/AcqCallbackObserver.h"
#include "sim/include/rvlib5.h"

class DmaObserver;

namespace vaxo::tools::logging {
class Logger;
}

// One DMA channel of an applet process: owns the channel's buffer ring and registers it with the
// frame-grabber library, starts and stops acquisition, receives the library's per-picture
// callback and hands each filled buffer to its observer. Owned by its process; channels, engines
// and configurators hold it weakly.
//
// Threads: the host's threads call everything except pictureReceived, which runs on the
// library's acquisition thread. Start, stop and re-making the ring hold the control lock, which
// the port shares with every port of its applet process: the library starts and stops a process
// as a whole, so one host thread's re-make must never meet another's start. The buffer list and
// address map change only under that lock while acquisition is stopped (re-making them while
// running is refused), so the callback reads them without a lock.
class DmaPort : public AcqCallbackObserver, public std::enable_shared_from_this<DmaPort> {
  public:
    using ControlLock = vaxo::templates::platform::RecursiveMutex;

    // Reads the time stamp frequency from the library; fails when it cannot be read. control:
    // the control lock of the port's applet process; a port of its own when none is given.
    static std::shared_ptr<DmaPort> create(std::int32_t dmaId, RvGrabber* handle,
                                           std::shared_ptr<ControlLock> control = nullptr);
    DmaPort(std::int32_t dmaId, RvGrabber* handle, std::shared_ptr<ControlLock> control = nullptr);
    virtual ~DmaPort();
    DmaPort(const DmaPort&) = delete;
    DmaPort& operator=(const DmaPort&) = delete;

    std::uint32_t width() const;
    std::uint32_t height() const;
    std::uint32_t xOffset() const;
    std::uint32_t yOffset() const;
    std::uint32_t format() const;
    void setWidth(std::uint32_t value);
    void setHeight(std::uint32_t value);
    void setXOffset(std::uint32_t value);
    void setYOffset(std::uint32_t value);

    // Bytes per pixel of an RV_FORMAT value.
    static std::uint32_t bytesPerPixel(std::uint32_t format);
    // Bytes of one image, computed in 64 bits so that no geometry can overflow it.
    static std::uint64_t imageSize(std::uint32_t width, std::uint32_t height, std::uint32_t format);

    // The geometry the library has now, offsets included when they can be read.
    ImageGeometry libraryGeometry() const;

    // Re-makes the buffers for the current geometry and "BufferCount".
    void applyCommonParams();
    // Makes count buffers for images of this geometry. The ring in use stays until the new one
    // exists: a refused allocation leaves it as it was.
    void allocate(std::uint64_t count, const ImageGeometry& geometry);
    void freeBuffers();
    // Starts acquisition into the ring; first re-makes a ring that no longer fits the library's
    // geometry (written behind the port's back, by name), so that every image is what the ring
    // says it is.
    void start();
    void stop();
    bool isRunning() const { return running_.load(std::memory_order_acquire); }
    bool hasBuffers() const;
    // The lock shared by the ports of one applet process; hold it across a sequence of starts,
    // stops and re-makes that must not be interleaved with another thread's.
    ControlLock& control() const { return *control_; }

    const std::vector<std::shared_ptr<Buffer>>& buffers() const { return buffers_; }
    RvMemHead* memoryHead() const { return memoryHead_.load(std::memory_order_acquire); }
    std::int32_t dmaId() const { return dmaId_; }
    RvGrabber* handle() const { return handle_; }
    void setObserver(DmaObserver* observer) { observer_ = observer; }
    std::shared_ptr<FeatureContainer> features() const { return features_; }

    // The library's per-picture callback, on its acquisition thread.
    void pictureReceived(std::int64_t pictureNumber) override;
    void newBuffer(const std::shared_ptr<Buffer>& buffer);
    // Hands a buffer back to the library; bound to every buffer's release. Runs with the
    // coordinator's mutex held, on whichever thread gives the buffer back.
    void unblockBuffer(Buffer* buffer);

    virtual vaxo::tools::logging::Logger* logger();

    // Buffers of ports destroyed while the library could not be stopped: kept alive for the
    // rest of the process, since the library may still write into them.
    static std::size_t abandonedBufferCount();

  private:
    static std::mutex& abandonedMutex();
    static std::vector<std::vector<std::shared_ptr<Buffer>>>& abandonedRings();
    // A deliberate, logged leak in place of freeing memory under a running DMA.
    void abandonBuffers();
    static int apcEntry(std::int64_t pictureNumber, void* context);
    std::uint32_t readGeometry(int parameter, const char* failure) const;
    void writeGeometry(int parameter, std::uint32_t value, const char* failure);
    void requireStopped() const;
    void onBufferCountWritten();
    // Gives the current ring and memory head back to the library.
    void releaseRing();
    // A buffer that stays with the library (not handed back, or not found): the host is told.
    void reportStuckBuffer(std::int64_t code);

    RvGrabber* handle_;
    std::shared_ptr<ControlLock> control_;
    DmaObserver* observer_ = nullptr;  // not owned; the engine, set by the board set
    // Written under control_ while stopped; read by hand-backs on any host thread.
    std::atomic<RvMemHead*> memoryHead_{nullptr};
    RvApcControl registration_{};
    std::vector<std::shared_ptr<Buffer>> buffers_;
    std::unordered_map<const void*, std::shared_ptr<Buffer>> addressMap_;
    std::int32_t dmaId_;
    std::atomic<bool> running_{false};
    // Under control_: what the ring was made for, and its buffer count ("BufferCount" as last
    // granted by the library; a refused write falls back to it).
    ImageGeometry ringGeometry_;
    std::uint64_t ringCount_;
    std::shared_ptr<NumberFeature<unsigned long long>> bufferCount_;
    std::shared_ptr<NumberFeature<unsigned long long>> frameCount_;
    std::shared_ptr<NumberFeature<unsigned long long>> timestampFrequency_;
    std::shared_ptr<FeatureObserverCallback> bufferCountObserver_;
    std::shared_ptr<FeatureContainer> features_;
    vaxo::tools::logging::Logger* logger_ = nullptr;
};
