/*
 * Drives one DMA channel through a ring of Buffers registered under one library memory head, a
 * per-picture callback and three features. allocate builds a new ring beside the old one and swaps
 * it in only on success. start re-makes the ring when the library's geometry changed, registers
 * the callback, resets the frame count and starts blocking acquisition. The callback maps each
 * picture's address to its Buffer for the observer, whose release later unblocks it. Steps that
 * change the ring or running state hold the process's control lock. A port that cannot be stopped
 * parks its ring process-wide instead of freeing it.
 */
#include "rvlib/DmaPort.h"

#include <limits>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "errors/AIKException.h"
#include "logging/LogRecord.h"
#include "logging/Logging.h"
#include "platform/RecursiveMutexGuard.h"
#include "rvlib/DmaObserver.h"
#include "rvlib/RvError.h"
#include "rvlib/RvLibrary.h"

namespace {
constexpr const char* kSourceFile = "rvlib/DmaPort";
constexpr std::uint32_t kTrace = 1;
constexpr std::uint32_t kError = 5;
constexpr unsigned long long kDefaultBufferCount = 5;
constexpr std::uint32_t kNoTimeout = 0x7FFFFFFF;

using vaxo::templates::platform::RecursiveMutexGuard;

std::shared_ptr<NumberFeature<unsigned long long>> makeNumber(const char* name,
                                                              const char* description,
                                                              bool writable,
                                                              unsigned long long value) {
    auto feature = std::make_shared<NumberFeature<unsigned long long>>();
    feature->setName(name);
    feature->setDescription(description);
    feature->setReadable(true);
    feature->setWritable(writable);
    feature->setAvailable(true);
    feature->value = value;
    return feature;
}

// The library answers as text, which is parsed as an unsigned decimal number: text that does not
// start with digits fails with "cannot cast string to number", and a library error goes to
// throwRvError. This runs in the constructor, so either failure means the port is not made.
unsigned long long readTimestampFrequency() {
    char text[256] = {};
    unsigned int length = sizeof(text);
    const int status =
        Rv_getSystemInformation(nullptr, RV_INFO_TIMESTAMP_FREQUENCY, 0, 0, text, &length);
    if (status != 0) rvlib::throwRvError(status);
    std::istringstream stream(text);
    unsigned long long frequency = 0;
    if (!(stream >> frequency)) throw std::runtime_error("cannot cast string to number");
    return frequency;
}
}  // namespace

std::shared_ptr<DmaPort> DmaPort::create(std::int32_t dmaId, RvGrabber* handle,
                                         std::shared_ptr<ControlLock> control) {
    return std::make_shared<DmaPort>(dmaId, handle, std::move(control));
}

// A null control gets a private lock, so a port made on its own still serialises its own steps.
DmaPort::DmaPort(std::int32_t dmaId, RvGrabber* handle, std::shared_ptr<ControlLock> control)
    : handle_(handle),
      control_(control ? std::move(control) : std::make_shared<ControlLock>()),
      dmaId_(dmaId),
      ringCount_(kDefaultBufferCount) {
    registration_.version = 0;
    // The library calls apcEntry with this port as context. stop() removes the registration.
    registration_.func = &DmaPort::apcEntry;
    registration_.context = this;
    registration_.timeout = kNoTimeout;
    registration_.flags = RV_APC_DELIVERERRORS;

    bufferCount_ =
        makeNumber("BufferCount", "Number of buffers on this stream.", true, kDefaultBufferCount);
    frameCount_ = makeNumber("FrameCountSinceLastStart", "Frame counter", false, 0);
    timestampFrequency_ =
        makeNumber("TimestampFrequency",
                   "This is the frequency of the timestamps that are assigned to every image.",
                   false, readTimestampFrequency());
    // The lambda captures this and is registered by raw pointer; each write of BufferCount
    // re-makes the ring through onBufferCountWritten.
    bufferCountObserver_ = std::make_shared<FeatureObserverCallback>(
        [this](AdapterFeature*) { onBufferCountWritten(); });
    bufferCount_->addObserver(bufferCountObserver_.get());
    features_ = std::make_shared<FeatureContainer>();
    features_->addFeature(bufferCount_);
    features_->addFeature(frameCount_);
    features_->addFeature(timestampFrequency_);
}

// Under the lock, the destructor first tries to stop, swallowing failures. If the port still runs
// afterwards, the ring is parked rather than freed, because the library may still write into it.
// Otherwise the ring is freed, also swallowing failures.
DmaPort::~DmaPort() {
    RecursiveMutexGuard hold(control_.get());
    if (isRunning()) {
        try {
            stop();
        } catch (const std::exception&) {
        }
    }
    if (isRunning()) {
        abandonBuffers();
        return;
    }
    try {
        freeBuffers();
    } catch (const std::exception&) {
    }
}

std::size_t DmaPort::abandonedBufferCount() {
    std::lock_guard<std::mutex> hold(abandonedMutex());
    std::size_t count = 0;
    // Sums the buffer counts of every parked ring, under the same mutex that abandonBuffers takes.
    for (const auto& ring : abandonedRings()) count += ring.size();
    return count;
}

std::mutex& DmaPort::abandonedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::vector<std::shared_ptr<Buffer>>>& DmaPort::abandonedRings() {
    // Never destroyed: the library may write into these buffers until the process ends.
    static auto* rings = new std::vector<std::vector<std::shared_ptr<Buffer>>>();
    return *rings;
}

void DmaPort::abandonBuffers() {
    try {
        VAXO_LOG_SHORT(logger(), kError,
                       "Acquisition of dma(" << dmaId_ << ") could not be stopped; its "
                                             << buffers_.size()
                                             << " buffers are kept for the library");
    } catch (const std::exception&) {
    }
    // Whoever still holds one of them must not reach this port through it any more.
    for (const auto& buffer : buffers_) buffer->release = [](Buffer*) {};
    std::lock_guard<std::mutex> hold(abandonedMutex());
    // buffers_ is moved out, so this port frees none of these buffers. The mutex guards the shared
    // list against ports on other threads abandoning at the same time.
    abandonedRings().push_back(std::move(buffers_));
}

vaxo::tools::logging::Logger* DmaPort::logger() {
    if (logger_ == nullptr) {
        logger_ = vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.DmaPort");
    }
    return logger_;
}

std::uint32_t DmaPort::readGeometry(int parameter, const char* failure) const {
    std::uint32_t value = 0;
    // Reads and writes go to this port's dmaId_. Any nonzero status becomes a runtime_error with
    // the given text.
    if (Rv_getParameter(handle_, parameter, &value, dmaId_) != 0) throw std::runtime_error(failure);
    return value;
}

void DmaPort::writeGeometry(int parameter, std::uint32_t value, const char* failure) {
    if (Rv_setParameter(handle_, parameter, &value, dmaId_) != 0) throw std::runtime_error(failure);
}

std::uint32_t DmaPort::width() const { return readGeometry(RV_WIDTH, "Cannot get RV_WIDTH"); }
std::uint32_t DmaPort::height() const { return readGeometry(RV_HEIGHT, "Cannot get RV_HEIGHT"); }
std::uint32_t DmaPort::xOffset() const { return readGeometry(RV_XOFFSET, "Cannot get RV_XOFFSET"); }
std::uint32_t DmaPort::yOffset() const { return readGeometry(RV_YOFFSET, "Cannot get RV_YOFFSET"); }
std::uint32_t DmaPort::format() const { return readGeometry(RV_FORMAT, "Cannot get RV_FORMAT"); }
void DmaPort::setWidth(std::uint32_t v) { writeGeometry(RV_WIDTH, v, "Cannot set RV_WIDTH"); }
void DmaPort::setHeight(std::uint32_t v) { writeGeometry(RV_HEIGHT, v, "Cannot set RV_HEIGHT"); }
void DmaPort::setXOffset(std::uint32_t v) { writeGeometry(RV_XOFFSET, v, "Cannot set RV_XOFFSET"); }
void DmaPort::setYOffset(std::uint32_t v) { writeGeometry(RV_YOFFSET, v, "Cannot set RV_YOFFSET"); }

// Format codes not listed give 1 byte per pixel. Example: format 2 gives 3 bytes, so 640 by 480
// comes to 921600 bytes in imageSize.
std::uint32_t DmaPort::bytesPerPixel(std::uint32_t format) {
    switch (format) {
        case 1:
            return 2;
        case 2:
            return 3;
        case 4:
            return 4;
        case 5:
            return 5;
        case 6:
            return 6;
        default:
            return 1;
    }
}

std::uint64_t DmaPort::imageSize(std::uint32_t width, std::uint32_t height, std::uint32_t format) {
    // Widened to 64 bits before the multiplication, so 65535 × 65535 × 6 does not wrap.
    return static_cast<std::uint64_t>(width) * height * bytesPerPixel(format);
}

void DmaPort::requireStopped() const {
    // The library's memory head must not be released under a running acquisition.
    if (isRunning()) throw AIKException("Buffers cannot be re-made while acquisition is running.");
}

bool DmaPort::hasBuffers() const {
    RecursiveMutexGuard hold(control_.get());
    return !buffers_.empty();
}

// Failures to read format, width or height propagate. Only the offsets are optional: offsetsKnown
// is set only when both offsets were read.
ImageGeometry DmaPort::libraryGeometry() const {
    ImageGeometry geometry;
    geometry.format = format();
    geometry.width = width();
    geometry.height = height();
    try {
        geometry.xOffset = xOffset();
        geometry.yOffset = yOffset();
        geometry.offsetsKnown = true;
    } catch (const std::exception&) {
        // Offsets that cannot be read are not reported; the images are still whole.
    }
    return geometry;
}

// While running, the feature is first set back to the current ring size and then requireStopped
// throws, so the written value does not stick. When stopped, the ring is re-made with the
// requested count and the library's current geometry. If that fails, the feature returns to
// ringCount_: with a ring of 5, a write of 8 whose allocation fails leaves BufferCount at 5.
void DmaPort::onBufferCountWritten() {
    RecursiveMutexGuard hold(control_.get());
    if (isRunning()) {
        // The ring in use stays; the feature tells how many buffers it has.
        bufferCount_->value = buffers_.size();
        requireStopped();
    }
    // Read on the writing thread: the count of a re-make for the whole process (another
    // channel's thread) comes from ringCount_, which only changes under the control lock.
    const unsigned long long requested = bufferCount_->value;
    try {
        allocate(requested, libraryGeometry());
    } catch (...) {
        // The ring in use stays, and so does the count it was made with.
        bufferCount_->value = ringCount_;
        throw;
    }
}

void DmaPort::applyCommonParams() {
    RecursiveMutexGuard hold(control_.get());
    requireStopped();
    // Keeps the ring's count and takes the geometry the library reports now.
    allocate(ringCount_, libraryGeometry());
}

void DmaPort::allocate(std::uint64_t count, const ImageGeometry& geometry) {
    RecursiveMutexGuard hold(control_.get());
    requireStopped();
    const std::uint64_t size = imageSize(geometry.width, geometry.height, geometry.format);
    // Guards count × size against overflowing size_t, and a size of 0 skips the check. Example:
    // with a 64-bit size_t and a size of 2^32, up to 4294967295 buffers pass, and 4294967296
    // fails.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
        throw AIKException("Buffer memory size exceeds the address space.");
    }
    // One memory head holds all count buffers, with room for count times size bytes.
    RvMemHead* head = Rv_AllocMemHead(handle_, static_cast<std::size_t>(count * size),
                                      static_cast<std::int64_t>(count));
    if (head == nullptr) rvlib::throwRvError(Rv_getLastErrorNumber(handle_));
    // The new ring is built beside the one in use, which goes only once this one exists.
    std::vector<std::shared_ptr<Buffer>> ring;
    std::unordered_map<const void*, std::shared_ptr<Buffer>> addresses(8);
    try {
        ring.reserve(count);
        addresses.reserve(count);
        for (std::uint64_t n = 0; n < count; ++n) {
            auto buffer = std::make_shared<Buffer>(size);
            // Each buffer's release hands it back through this port's unblockBuffer;
            // abandonBuffers replaces this hook when the ring is parked.
            buffer->release = [this](Buffer* released) { unblockBuffer(released); };
            // Index n is the buffer's number in the memory head: Rv_AddMem gets n, Rv_DelMem uses
            // the same index, and the unblock call adds 1.
            buffer->index = static_cast<std::int32_t>(n);
            buffer->geometry = geometry;
            ring.push_back(buffer);
            // Maps each buffer's data pointer to the buffer, so the callback can find the buffer
            // from the picture address the library reports.
            addresses[buffer->data] = buffer;
            const int status = Rv_AddMem(handle_, buffer->data, static_cast<std::size_t>(size),
                                         static_cast<std::int64_t>(n), head);
            if (status < 0) rvlib::throwRvError(status);
        }
    } catch (...) {
        // On failure, every buffer made so far is removed and the new head freed. The ring in use
        // and its head are untouched, so the port keeps its old ring.
        for (const auto& buffer : ring) Rv_DelMem(handle_, head, buffer->index);
        Rv_FreeMemHead(handle_, head);
        throw;
    }
    // Only now is the old ring released; the new head is then stored with release ordering.
    releaseRing();
    memoryHead_.store(head, std::memory_order_release);
    buffers_ = std::move(ring);
    addressMap_ = std::move(addresses);
    ringGeometry_ = geometry;
    // ringCount_ changes only here, under the control lock, so applyCommonParams and start re-make
    // the ring with the last count that succeeded.
    ringCount_ = count;
    // The observer hears of the new ring on the thread that made it, after every field points to
    // that ring.
    if (observer_ != nullptr) observer_->buffersAllocated();
}

void DmaPort::releaseRing() {
    // Each buffer is removed from the head before the head is freed; with no head, the vectors are
    // just cleared.
    if (memoryHead_ != nullptr) {
        for (const auto& buffer : buffers_) Rv_DelMem(handle_, memoryHead_, buffer->index);
    }
    buffers_.clear();
    addressMap_.clear();
    if (memoryHead_ == nullptr) return;
    RvMemHead* head = memoryHead_;
    memoryHead_ = nullptr;
    Rv_FreeMemHead(handle_, head);
}

void DmaPort::freeBuffers() {
    RecursiveMutexGuard hold(control_.get());
    requireStopped();
    releaseRing();
}

void DmaPort::start() {
    RecursiveMutexGuard hold(control_.get());
    // Starting a running port does nothing, and a port without a ring fails.
    if (isRunning()) return;
    if (buffers_.empty()) throw AIKException("Acquisistion is not setup");
    const ImageGeometry geometry = libraryGeometry();
    // If the library's geometry no longer equals the one the ring was made for, the ring is
    // re-made with the same count before acquisition.
    if (geometry != ringGeometry_) allocate(ringCount_, geometry);
    if (buffers_.empty()) throw AIKException("Acquisistion is not setup");
    // Registered before acquisition begins, so the first picture already reaches apcEntry.
    const int registered = Rv_registerApcHandler(handle_, dmaId_, &registration_, 0);
    if (registered != 0) rvlib::throwRvError(registered);
    VAXO_LOG(logger(), kTrace, kSourceFile, "start dma(" << dmaId_ << ")");
    // Counted from 0 before the first picture can arrive.
    __atomic_store_n(&frameCount_->value, 0ULL, __ATOMIC_RELAXED);
    // running_ is set before acquisitionStarting and Rv_AcquireEx, so pictures that arrive as soon
    // as acquisition begins pass pictureReceived's running check. It goes back to false if the
    // start fails.
    running_.store(true, std::memory_order_release);
    // The library takes every buffer as free again; the observer's queues must agree.
    if (observer_ != nullptr) observer_->acquisitionStarting();
    const int started = Rv_AcquireEx(handle_, dmaId_, -1, RV_ACQ_BLOCKING, memoryHead_);
    if (started != 0) {
        running_.store(false, std::memory_order_release);
        rvlib::throwRvError(started);
    }
}

void DmaPort::stop() {
    RecursiveMutexGuard hold(control_.get());
    // Unlike start, stopping a port that is not running throws.
    if (!isRunning()) throw AIKException("Acquisition is not running");
    const int stopped = Rv_stopAcquireEx(handle_, dmaId_, memoryHead_, 0);
    // The handler is unregistered even when the stop failed. The stop's error is thrown ahead of
    // the unregister's, and running_ stays true if either failed, so the destructor then parks the
    // ring.
    const int unregistered = Rv_registerApcHandler(handle_, dmaId_, nullptr, 0);
    if (stopped != 0) rvlib::throwRvError(stopped);
    if (unregistered != 0) rvlib::throwRvError(unregistered);
    running_.store(false, std::memory_order_release);
}

// Static entry with the library's callback signature; context is the port stored in registration_,
// and the return is always 0.
int DmaPort::apcEntry(std::int64_t pictureNumber, void* context) {
    static_cast<DmaPort*>(context)->pictureReceived(pictureNumber);
    return 0;
}

// Runs on the library's acquisition thread without the control lock. A negative number is an error
// and goes to dmaEvent. A picture arriving while stopped is logged and dropped. Every
// std::exception is logged here rather than passed back to the library.
void DmaPort::pictureReceived(std::int64_t pictureNumber) {
    try {
        if (pictureNumber < 0) {
            if (observer_ != nullptr) observer_->dmaEvent(pictureNumber);
            return;
        }
        if (!isRunning()) {
            VAXO_LOG_SHORT(logger(), kError, "Picture received despite no acquisition running");
            return;
        }
        const std::int64_t bufferNumber =
            Rv_getImageEx(handle_, RV_IMAGE_BUFFER_NUMBER, pictureNumber, dmaId_, 0, memoryHead_);
        std::uint64_t timestamp = 0;
        Rv_getParameterEx(handle_, RV_TIMESTAMP_LONG, &timestamp, dmaId_, memoryHead_,
                          bufferNumber);
        // Counted for each picture that gets this far, even if its buffer is then not found.
        __atomic_fetch_add(&frameCount_->value, 1ULL, __ATOMIC_RELAXED);
        void* address = Rv_getImagePtrEx(handle_, pictureNumber, dmaId_, memoryHead_);
        if (address == nullptr) {
            // The picture's buffer cannot be named, so it cannot be handed back either.
            const int code = Rv_getLastErrorNumber(handle_);
            // A last error of zero is replaced by RV_ERR_INVALID_VALUE, so the report always
            // carries a nonzero code.
            reportStuckBuffer(code != 0 ? code : RV_ERR_INVALID_VALUE);
            throw std::runtime_error("no image address for picture " +
                                     std::to_string(pictureNumber));
        }
        auto found = addressMap_.find(address);
        if (found == addressMap_.end()) {
            throw std::runtime_error("picture " + std::to_string(pictureNumber) +
                                     " is in no buffer of this port");
        }
        // frameValue carries the picture's timestamp to the observer along with the buffer.
        found->second->frameValue = timestamp;
        newBuffer(found->second);
    } catch (const std::exception& failure) {
        VAXO_LOG_SHORT(logger(), kError, "Error in acquisition callback " << failure.what());
    }
}

void DmaPort::newBuffer(const std::shared_ptr<Buffer>& buffer) {
    VAXO_LOG(logger(), kTrace, kSourceFile, "newBuffer dma(" << dmaId_ << "):" << buffer->index);
    // The observer receives a weak pointer, so the ring stays owned by the port.
    if (observer_ != nullptr) observer_->newBuffer(buffer);
}

void DmaPort::unblockBuffer(Buffer* buffer) {
    // The blocked-buffer counts only feed the trace record: without it the hand-back is one call.
    vaxo::tools::logging::Logger* log = logger();
    // The head is read once and used for every call below, so the counts and the unblock refer to
    // the same head. The library numbers buffers from 1: buffer 0 is unblocked as 1.
    RvMemHead* head = memoryHead();
    if (!log->isEnabled(kTrace)) {
        const int status =
            Rv_setStatusEx(handle_, RV_STATUS_UNBLOCK, buffer->index + 1, dmaId_, head);
        if (status < 0) reportStuckBuffer(status);
        return;
    }
    const std::int64_t before = Rv_getStatusEx(handle_, RV_STATUS_BLOCKED_BUFFERS, 0, dmaId_, head);
    const int status = Rv_setStatusEx(handle_, RV_STATUS_UNBLOCK, buffer->index + 1, dmaId_, head);
    const std::int64_t after = Rv_getStatusEx(handle_, RV_STATUS_BLOCKED_BUFFERS, 0, dmaId_, head);
    VAXO_LOG(
        log, kTrace, kSourceFile,
        "unblockBuffer dma(" << dmaId_ << "):" << buffer->index << " _" << before << "-" << after);
    if (status < 0) reportStuckBuffer(status);
}

void DmaPort::reportStuckBuffer(std::int64_t code) {
    // After a stop the library takes buffers back by itself: a refused hand-back then costs
    // nothing, and the next start makes every buffer free again.
    if (code == RV_ERR_ACQUISITION_STOPPED || !isRunning()) return;
    VAXO_LOG_SHORT(
        logger(), kError,
        "A buffer of dma(" << dmaId_ << ") stays with the library: rv error code " << code);
    if (observer_ != nullptr) observer_->bufferStuck(code);
}
