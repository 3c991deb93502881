#include "acquisition/AcquisitionEngine.h"

#include "acquisition/BufferAccess.h"
#include "acquisition/NewestOnlyStrategy.h"
#include "acquisition/NoTransformation.h"
#include "acquisition/OldestFirstOverwriteStrategy.h"
#include "acquisition/OldestFirstStrategy.h"
#include "acquisition/RGB8PackedToPlanar.h"
#include "errors/AIKException.h"
#include "errors/Pending.h"
#include "rvlib/DmaPort.h"

namespace {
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
    applyStrategy();

    transformationFeature_ = makeEnumeration("Transformation", "Pixel transformation on the CPU.");
    transformationFeature_->addEntry("NoTransformation", kNoTransformation);
    transformationFeature_->addEntry("RGB8PackedToPlanar", kRGB8PackedToPlanar);
    transformationObserver_ = std::make_shared<FeatureObserverCallback>(
        [this](AdapterFeature*) { applyTransformation(); });
    transformationFeature_->addObserver(transformationObserver_.get());
    features_->addFeature(transformationFeature_);
    transformationFeature_->setValue(kNoTransformation);
    applyTransformation();
}

void AcquisitionEngine::setDmaPort(std::weak_ptr<DmaPort> dmaPort) {
    dmaPort_ = std::move(dmaPort);
    // An OldestFirst strategy chosen before the port was known needs it for its lost count.
    if (strategyInUse_ == kOldestFirst) applyStrategy();
}

bool AcquisitionEngine::acquisitionRunning() const {
    std::shared_ptr<DmaPort> port = dmaPort_.lock();
    return port && port->isRunning();
}

void AcquisitionEngine::applyStrategy() {
    if (acquisitionRunning()) {
        strategyFeature_->setValue(strategyInUse_);
        throw AIKException("This feature cannot be modified during acquisition.");
    }
    std::shared_ptr<AcquisitionStrategy> chosen;
    switch (strategyFeature_->value) {
        case kNewestOnly:
            chosen = std::make_shared<NewestOnlyStrategy>();
            strategyInUse_ = kNewestOnly;
            break;
        case kOldestFirst:
            chosen = std::make_shared<OldestFirstStrategy>(dmaPort_);
            strategyInUse_ = kOldestFirst;
            break;
        default:
            chosen = std::make_shared<OldestFirstOverwriteStrategy>();
            strategyInUse_ = kOldestFirstOverwrite;
            break;
    }
    chosen->setCoordinator(coordinator_);
    std::atomic_store(&strategy_, std::move(chosen));
}

void AcquisitionEngine::applyTransformation() {
    if (acquisitionRunning()) {
        transformationFeature_->setValue(transformationInUse_);
        throw AIKException("This feature cannot be modified during acquisition.");
    }
    std::shared_ptr<PixelTransformation> chosen;
    if (transformationFeature_->value == kRGB8PackedToPlanar) {
        chosen = std::make_shared<RGB8PackedToPlanar>();
        transformationInUse_ = kRGB8PackedToPlanar;
    } else {
        chosen = std::make_shared<NoTransformation>();
        transformationInUse_ = kNoTransformation;
    }
    std::atomic_store(&transformation_, std::move(chosen));
}

std::shared_ptr<AcquisitionStrategy> AcquisitionEngine::strategy() const {
    return std::atomic_load(&strategy_);
}

std::shared_ptr<PixelTransformation> AcquisitionEngine::transformation() const {
    return std::atomic_load(&transformation_);
}

void AcquisitionEngine::waitForIntegration() { strategy()->waitImage(kFetchTimeout); }

void AcquisitionEngine::getImage(void* destination) {
    if (destination == nullptr) throw AIKException("Pointer to raw memory is not valid");
    const std::shared_ptr<AcquisitionStrategy> fetching = strategy();
    const std::shared_ptr<PixelTransformation> converting = transformation();
    std::weak_ptr<Buffer> buffer = fetching->getImage(kFetchTimeout);
    // A buffer destroyed while queued counts as no image.
    if (buffer.expired()) throw Pending("No image arrived within the given timeout.");
    converting->transform(static_cast<unsigned char*>(destination), buffer);
    BufferAccess access(*coordinator_);
    access.releaseCurrent();
}

std::weak_ptr<Buffer> AcquisitionEngine::currentImage() {
    return strategy()->getImage(kFetchTimeout);
}

bool AcquisitionEngine::isPlanar() const {
    return transformationInUse_.load() == kRGB8PackedToPlanar;
}

bool AcquisitionEngine::hasFreeBuffers() {
    BufferAccess access(*coordinator_);
    return !access.freeQueue().empty();
}

void AcquisitionEngine::newBuffer(std::weak_ptr<Buffer> buffer) {
    strategy()->newBuffer(std::move(buffer));
}

void AcquisitionEngine::dmaEvent(std::int64_t) {
    // The library reported a failed picture; the host only sees the missing image.
}

void AcquisitionEngine::resetQueues() {
    std::shared_ptr<DmaPort> port = dmaPort_.lock();
    BufferAccess access(*coordinator_);
    if (port) {
        access.reset(port->buffers());
    } else {
        access.reset(std::vector<std::shared_ptr<Buffer>>{});
    }
}

void AcquisitionEngine::buffersAllocated() {
    resetQueues();
    strategy()->setCoordinator(coordinator_);
}

void AcquisitionEngine::acquisitionStarting() {
    resetQueues();
    strategy()->acquisitionStarting();
}
