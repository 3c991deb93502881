#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "acquisition/AcquisitionStrategy.h"
#include "acquisition/BufferCoordinator.h"
#include "acquisition/PixelTransformation.h"
#include "features/EnumerationFeature.h"
#include "features/FeatureContainer.h"
#include "features/FeatureObserverCallback.h"
#include "rvlib/DmaObserver.h"

class BufferAccess;
class DmaPort;
namespace vaxo::templates::platform {
class RecursiveMutexGuard;
}

// The meeting point of one channel's DMA port, which reports filled buffers to it, and the
// host's acquisition calls, which wait for an image and copy it into host memory. Owns the
// buffer coordinator, the current strategy and transformation, and publishes
// "AcquisitionStrategy" and "Transformation".
//
// Threads: newBuffer and dmaEvent run on the frame-grabber library's acquisition thread; all
// else on host threads. The strategy and the transformation are each a choice between fixed
// objects that live as long as the engine, changed only while acquisition is stopped; a host
// thread may change them while another waits or fetches with the one it chose, so the choice is
// an atomic pointer or number, read without a lock. A fetch uses the transformation its
// thread's description named.
class AcquisitionEngine : public DmaObserver {
  public:
    // Every host-facing wait: 7 ms in 100 ns units.
    static constexpr std::int64_t kFetchTimeout = 70000;

    AcquisitionEngine();
    AcquisitionEngine(const AcquisitionEngine&) = delete;
    AcquisitionEngine& operator=(const AcquisitionEngine&) = delete;

    // Before the engine is shared with other threads.
    void setDmaPort(std::weak_ptr<DmaPort> dmaPort);
    std::shared_ptr<FeatureContainer> getFeatures() const { return features_; }

    // Makes an image current, waiting up to 7 ms; Pending when none arrived.
    void waitForIntegration();
    // Whether the DMA port acquires; false once it is gone.
    bool acquisitionRunning() const;
    // Copies the current (or next) image into host memory and gives its buffer back. The image
    // reaches this caller only; its buffer goes back to the library only after the copy. The
    // bytes and layout written are those this thread's last description gave; an image whose
    // format has no host code is refused, and so is the image of another ring than the one this
    // thread described. A thread that described nothing gets the current image in the current
    // layout.
    void getImage(void* destination);
    // The current (or next) image, kept current.
    std::weak_ptr<Buffer> currentImage();
    // The current (or next) image, kept current, for the calling host thread's description of
    // it: a later getImage on that thread delivers an image of the same ring and run in the
    // same layout, or none.
    DescribedImage describeImage();
    // Whether the transformation in use writes planes. Not the feature's value: a write refused
    // during acquisition holds the refused value there until it is restored.
    bool isPlanar() const;
    bool hasFreeBuffers();
    // The queues between the DMA port and the host, for diagnostics.
    std::shared_ptr<BufferCoordinator> coordinator() const { return coordinator_; }

    void newBuffer(std::weak_ptr<Buffer> buffer) override;
    void dmaEvent(std::int64_t pictureNumber) override;
    void buffersAllocated() override;
    // Every buffer starts free: images of an earlier run are dropped, none is handed back (the
    // library already took them back). Waits for copies still reading from the ring, since the
    // library may fill every buffer from now on.
    void acquisitionStarting() override;
    // The ring lost a buffer to the library: every wait fails with the library's code until
    // the ring is made or started again.
    void bufferStuck(std::int64_t code) override;

  private:
    enum StrategyNumber { kNewestOnly = 0, kOldestFirstOverwrite = 1, kOldestFirst = 2 };
    enum TransformationNumber { kNoTransformation = 0, kRGB8PackedToPlanar = 1 };

    // Holds the control lock of the DMA port's applet process, when there is a port.
    std::unique_ptr<vaxo::templates::platform::RecursiveMutexGuard> holdControl() const;
    void applyStrategy();
    void applyTransformation();
    AcquisitionStrategy& strategy() const;
    // Empties the queues and puts the DMA port's ring on the free queue.
    void resetQueues();
    void resetQueues(BufferAccess& access);

    std::weak_ptr<DmaPort> dmaPort_;
    std::shared_ptr<BufferCoordinator> coordinator_;
    // One of each strategy, by StrategyNumber; strategy_ points to the one in use.
    std::shared_ptr<AcquisitionStrategy> strategies_[3];
    std::atomic<AcquisitionStrategy*> strategy_{nullptr};
    std::atomic<int> strategyInUse_{kOldestFirstOverwrite};  // read by other host threads
    // Copies packed pixels as they are: images of formats no transformation applies to, and
    // RGB8 unless planes were selected.
    std::shared_ptr<PixelTransformation> plainCopy_;
    std::shared_ptr<PixelTransformation> planarCopy_;          // RGB8 packed to planes
    std::atomic<int> transformationInUse_{kNoTransformation};  // read by every fetch
    std::shared_ptr<EnumerationFeature> strategyFeature_;
    std::shared_ptr<FeatureObserverCallback> strategyObserver_;
    std::shared_ptr<EnumerationFeature> transformationFeature_;
    std::shared_ptr<FeatureObserverCallback> transformationObserver_;
    std::shared_ptr<FeatureContainer> features_;
};
