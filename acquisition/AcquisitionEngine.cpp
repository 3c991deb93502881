/*
 * Connects a DMA port's filled buffers to host fetches. The port's acquisition thread hands each
 * buffer to the strategy in use, which queues it in the shared coordinator. Host calls wait
 * through that strategy, take the image, copy it with the chosen transformation and give the
 * buffer back through BufferAccess::finishCopy. The strategy and the transformation are chosen
 * through two enumeration features whose observers apply a new value only while the port is not
 * running, under the port's control lock. Allocating buffers or starting acquisition resets the
 * queues to the port's ring and clears the strategy's error.
 */
#include "acquisition/AcquisitionEngine.h"

#include "acquisition/BufferAccess.h"
#include "acquisition/HostPixelFormat.h"
#include "acquisition/NewestOnlyStrategy.h"
#include "acquisition/NoTransformation.h"
#include "acquisition/OldestFirstOverwriteStrategy.h"
#include "acquisition/OldestFirstStrategy.h"
#include "acquisition/RGB8PackedToPlanar.h"
#include "errors/AIKException.h"
#include "errors/Pending.h"
#include "platform/RecursiveMutexGuard.h"
#include "rvlib/DmaPort.h"

namespace {
// Builds an enumeration feature that is readable, writable and available from the start; the
// caller adds its entries.
std::shared_ptr<EnumerationFeature> makeEnumeration(const char* name, const char* description) {
    auto feature = std::make_shared<EnumerationFeature>();
    feature->setName(name);
    feature->setDescription(description);
    feature->setReadable(true);
    feature->setWritable(true);
    feature->setAvailable(true);
    return feature;
}
}  // namespace

AcquisitionEngine::AcquisitionEngine() {
    coordinator_ = std::make_shared<BufferCoordinator>();
    strategies_[kNewestOnly] = std::make_shared<NewestOnlyStrategy>();
    strategies_[kOldestFirstOverwrite] = std::make_shared<OldestFirstOverwriteStrategy>();
    // Strategies are indexed by StrategyNumber, so strategies_[chosen] in applyStrategy finds the
    // matching object; OldestFirst gets dmaPort_, which is still empty here, and setDmaPort
    // replaces it.
    strategies_[kOldestFirst] = std::make_shared<OldestFirstStrategy>(dmaPort_);
    // All three strategies share the one coordinator, so switching strategy keeps the same queues.
    for (const auto& strategy : strategies_) strategy->setCoordinator(coordinator_);
    plainCopy_ = std::make_shared<NoTransformation>();
    planarCopy_ = std::make_shared<RGB8PackedToPlanar>();
    features_ = std::make_shared<FeatureContainer>();

    strategyFeature_ = makeEnumeration("AcquisitionStrategy",
                                       "Available buffer handling modes of this Data Stream.");
    strategyFeature_->addEntry("OldestFirstOverwrite", kOldestFirstOverwrite);
    strategyFeature_->addEntry("NewestOnly", kNewestOnly);
    strategyFeature_->addEntry("OldestFirst", kOldestFirst);
    strategyObserver_ =
        std::make_shared<FeatureObserverCallback>([this](AdapterFeature*) { applyStrategy(); });
    strategyFeature_->addObserver(strategyObserver_.get());
    features_->addFeature(strategyFeature_);
    strategyFeature_->setValue(kOldestFirstOverwrite);
    // Called directly so strategy_ is set before any fetch: strategy() dereferences it with no
    // null check.
    applyStrategy();

    transformationFeature_ = makeEnumeration("Transformation", "Pixel transformation on the CPU.");
    transformationFeature_->addEntry("NoTransformation", kNoTransformation);
    transformationFeature_->addEntry("RGB8PackedToPlanar", kRGB8PackedToPlanar);
    transformationObserver_ = std::make_shared<FeatureObserverCallback>(
        [this](AdapterFeature*) { applyTransformation(); });
    transformationFeature_->addObserver(transformationObserver_.get());
    features_->addFeature(transformationFeature_);
    transformationFeature_->setValue(kNoTransformation);
    // Sets transformationInUse_ from the feature's value, as applyStrategy does for the strategy.
    applyTransformation();
}

void AcquisitionEngine::setDmaPort(std::weak_ptr<DmaPort> dmaPort) {
    dmaPort_ = std::move(dmaPort);
    // The OldestFirst strategy needs the port for its lost count.
    auto oldestFirst = std::make_shared<OldestFirstStrategy>(dmaPort_);
    oldestFirst->setCoordinator(coordinator_);
    strategies_[kOldestFirst] = std::move(oldestFirst);
    // strategy_ has to follow the new object only while OldestFirst is in use; otherwise
    // applyStrategy finds it in strategies_ when it is chosen.
    if (strategyInUse_ == kOldestFirst) strategy_.store(strategies_[kOldestFirst].get());
}

bool AcquisitionEngine::acquisitionRunning() const {
    std::shared_ptr<DmaPort> port = dmaPort_.lock();
    return port && port->isRunning();
}

std::unique_ptr<vaxo::templates::platform::RecursiveMutexGuard> AcquisitionEngine::holdControl()
    const {
    std::shared_ptr<DmaPort> port = dmaPort_.lock();
    // Without a port no lock is taken, and callers go on with a null guard.
    if (!port) return nullptr;
    return std::make_unique<vaxo::templates::platform::RecursiveMutexGuard>(&port->control());
}

void AcquisitionEngine::applyStrategy() {
    // No start of the process may come between the check and the change.
    const auto hold = holdControl();
    if (acquisitionRunning()) {
        // The feature is put back to the strategy still in use before the refusal, so its value
        // matches strategy_ again.
        strategyFeature_->setValue(strategyInUse_);
        throw AIKException("This feature cannot be modified during acquisition.");
    }
    // Any value other than NewestOnly or OldestFirst falls back to OldestFirstOverwrite; a value
    // of 7, for example, gives kOldestFirstOverwrite.
    StrategyNumber chosen = kOldestFirstOverwrite;
    if (strategyFeature_->value == kNewestOnly) chosen = kNewestOnly;
    if (strategyFeature_->value == kOldestFirst) chosen = kOldestFirst;
    AcquisitionStrategy& strategy = *strategies_[chosen];
    // Chosen again, a strategy starts afresh: no error of an earlier use, no loss reported yet.
    strategy.setError(0);
    strategy.acquisitionStarting();
    strategyInUse_ = chosen;
    // Published last, after the reset, so a host thread that loads strategy_ gets a strategy
    // already reset.
    strategy_.store(&strategy);
}

void AcquisitionEngine::applyTransformation() {
    const auto hold = holdControl();
    if (acquisitionRunning()) {
        transformationFeature_->setValue(transformationInUse_);
        throw AIKException("This feature cannot be modified during acquisition.");
    }
    // Any value other than RGB8PackedToPlanar means no transformation.
    transformationInUse_ = transformationFeature_->value == kRGB8PackedToPlanar
                               ? kRGB8PackedToPlanar
                               : kNoTransformation;
}

AcquisitionStrategy& AcquisitionEngine::strategy() const { return *strategy_.load(); }

void AcquisitionEngine::waitForIntegration() { strategy().waitImage(kFetchTimeout); }

void AcquisitionEngine::getImage(void* destination) {
    if (destination == nullptr) throw AIKException("Pointer to raw memory is not valid");
    AcquisitionStrategy& fetching = strategy();
    Description* described = ThreadDescriptions::find(*coordinator_);
    // The layout this thread was told of; taking the image uses its description up.
    const bool planar =
        described != nullptr && described->generation != 0 ? described->planar : isPlanar();
    // takeImage throws when the description named an earlier generation or no image arrived;
    // nothing was taken then, so no finishCopy is owed.
    const TakenImage taken = fetching.takeImage(kFetchTimeout, described);
    const std::uint32_t format = taken.buffer->geometry.format;
    bool delivered = false;
    try {
        if (HostPixelFormat::code(format, false) == HostPixelFormat::kUnknown) {
            // No host can size such an image; its buffer goes back all the same.
            delivered = true;
            throw AIKException("The image's pixel format (RV_FORMAT " + std::to_string(format) +
                               ") has no host format code; it cannot be delivered.");
        }
        // Planes are written only when this thread's layout is planar and the format has planes; a
        // planar request for a format without planes still gets the plain copy.
        PixelTransformation& copy =
            planar && HostPixelFormat::takesPlanes(format) ? *planarCopy_ : *plainCopy_;
        // delivered stays false if the copy throws, so finishCopy makes the image current again
        // when no other one is.
        copy.copy(static_cast<unsigned char*>(destination), *taken.buffer);
        delivered = true;
    } catch (...) {
        BufferAccess access(*coordinator_);
        access.finishCopy(taken, delivered);
        throw;
    }
    // Outside the try, so a failure of this finishCopy is not caught and finishCopy never runs
    // twice for one image.
    BufferAccess access(*coordinator_);
    access.finishCopy(taken, true);
}

std::weak_ptr<Buffer> AcquisitionEngine::currentImage() {
    return strategy().getImage(kFetchTimeout);
}

DescribedImage AcquisitionEngine::describeImage() {
    Description& record = ThreadDescriptions::of(coordinator_);
    // Read once: the layout the attributes give is the one this thread's fetch writes.
    const bool planar = isPlanar();
    // The wait sets record.generation; planar, read before the wait, is stored with it so both
    // describe the same fetch.
    DescribedImage image = strategy().describeImage(kFetchTimeout, record);
    record.planar = planar;
    image.planar = planar;
    return image;
}

bool AcquisitionEngine::isPlanar() const {
    return transformationInUse_.load() == kRGB8PackedToPlanar;
}

bool AcquisitionEngine::hasFreeBuffers() {
    BufferAccess access(*coordinator_);
    // Blocks for the coordinator's mutex, unlike the fetches, which take it with a deadline.
    return !access.freeQueue().empty();
}

void AcquisitionEngine::newBuffer(std::weak_ptr<Buffer> buffer) {
    // Runs on the library's thread; the strategy in use decides how the buffer is queued.
    strategy().newBuffer(std::move(buffer));
}

void AcquisitionEngine::dmaEvent(std::int64_t) {
    // The library reported a failed picture; the host only sees the missing image.
}

void AcquisitionEngine::resetQueues() {
    BufferAccess access(*coordinator_);
    resetQueues(access);
}

void AcquisitionEngine::resetQueues(BufferAccess& access) {
    std::shared_ptr<DmaPort> port = dmaPort_.lock();
    if (port) {
        // The port's ring becomes the free queue of a new generation.
        access.reset(port->buffers());
    } else {
        // Without a port the queues are emptied and the generation still advances, so earlier
        // descriptions and copies are voided.
        access.reset(std::vector<std::shared_ptr<Buffer>>{});
    }
}

void AcquisitionEngine::buffersAllocated() {
    resetQueues();
    // Clears a bufferStuck error: the ring is new.
    strategy().setError(0);
}

void AcquisitionEngine::acquisitionStarting() {
    {
        // One hold: no copy may begin between the wait and the reset.
        BufferAccess access(*coordinator_);
        access.waitForCopies();
        resetQueues(access);
    }
    // The hold has ended at the brace above, so the strategy's own start runs without the
    // coordinator's mutex.
    AcquisitionStrategy& current = strategy();
    current.setError(0);
    current.acquisitionStarting();
}

// Stored atomically; the next awaitCurrent on any host thread throws the rv error for this code.
void AcquisitionEngine::bufferStuck(std::int64_t code) { strategy().setError(code); }
