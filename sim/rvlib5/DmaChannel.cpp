/*
 * Simulates one DMA channel. Host calls read and write its ChannelParameters under mutex_. start()
 * prepares a FrameGenerator and launches run() on a new thread tied to a run id; stop() and
 * shutdown() bump that id so the loop ends. Each pass of run() picks its next step: a queued
 * error, a software trigger, a paced frame, or a free buffer at frame rate 0. It then claims a
 * buffer from the MemoryHead, writes and publishes the frame, and calls the handler with the lock
 * released. cv_ carries every wake-up, including waitIdle() and registerHandler() waiting for a
 * callback to end.
 */
#include "sim/rvlib5/DmaChannel.h"

#include <algorithm>

#include "sim/rvlib5/FrameGenerator.h"
#include "sim/rvlib5/MemoryHead.h"
#include "sim/rvlib5/PlaybackFrames.h"
#include "sim/rvlib5/RvError.h"
#include "sim/rvlib5/SimLog.h"

namespace rvsim {

namespace {

// How a free-running channel at frame rate 0 that found no free buffer looks again: first after
// kFirstRecheck, the interval doubling up to kLastRecheck while the host keeps every buffer.
constexpr std::chrono::microseconds kFirstRecheck{50};
// Starting at 50 µs, the successive waits are 50, 100, 200, 400 and 800 µs, then 1000 µs each
// time.
constexpr std::chrono::microseconds kLastRecheck{1000};
// Handed-back buffers that wake such a thread at once: half the ring, at most this many.
constexpr std::size_t kMaxWakeBatch = 8;

// Parameters fixed while the channel acquires: what its frames are made from.
bool isGeometry(int id) {
    // The images count as geometry because prepare() decodes them once at start(), so a change
    // during acquisition would not be followed.
    return id == RV_WIDTH || id == RV_HEIGHT || id == RV_XOFFSET || id == RV_YOFFSET ||
           id == RV_FORMAT || id == ChannelParameters::kImages;
}

}  // namespace

DmaChannel::DmaChannel(int boardIndex, int dmaId, const DmaDescription& dma, double frameRate,
                       int appletTriggerMode, int triggerMode, uint64_t timestampFrequency)
    : boardIndex_(boardIndex),
      dmaId_(dmaId),
      appletTriggerMode_(appletTriggerMode),
      timestampFrequency_(timestampFrequency),
      parameters_(dma, frameRate, triggerMode) {}

DmaChannel::~DmaChannel() { shutdown(); }

void DmaChannel::shutdown() {
    // The head and thread are moved out under the lock so that the join and endAcquisition() run
    // with mutex_ released. run() needs mutex_ to see the new run id, so joining with the lock
    // held would block forever.
    std::thread worker;
    std::shared_ptr<MemoryHead> head;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        // Bumping runId_ is what ends run()'s loop; clearing running_ only changes how host calls
        // answer.
        ++runId_;
        head = std::move(head_);
        worker = std::move(thread_);
    }
    cv_.notify_all();
    if (worker.joinable()) {
        // A shutdown from inside the callback cannot join its own thread, so the thread is
        // detached and ends once the callback returns.
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();
        } else {
            worker.join();
        }
    }
    if (head) head->endAcquisition();
}

void DmaChannel::read32(int id, void* value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    parameters_.read32(id, value);
}

void DmaChannel::write32(int id, const void* value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only geometry is frozen while acquiring. Other parameters change live, and the notify
        // lets run() act on a new frame rate or trigger mode instead of sleeping out its old
        // timer.
        if (running_ && isGeometry(id)) throw RvError(RV_ERR_ACQUISITION_RUNNING);
        parameters_.write32(id, value);
    }
    cv_.notify_all();
}

void DmaChannel::readTyped(int id, void* value, int type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    parameters_.readTyped(id, value, type);
}

void DmaChannel::writeTyped(int id, const void* value, int type) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_ && isGeometry(id)) throw RvError(RV_ERR_ACQUISITION_RUNNING);
        parameters_.writeTyped(id, value, type);
    }
    cv_.notify_all();
}

std::string DmaChannel::text(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return parameters_.text(id);
}

void DmaChannel::writeText(int id, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_ && isGeometry(id)) throw RvError(RV_ERR_ACQUISITION_RUNNING);
        parameters_.writeText(id, text);
    }
    cv_.notify_all();
}

int DmaChannel::registerHandler(const RvApcControl* control) {
    std::unique_lock<std::mutex> lock(mutex_);
    // hasHandler_ alone gates calls, so the old handler_ contents stay in place but are never
    // used.
    if (control == nullptr) {
        hasHandler_ = false;
    } else {
        // A rejected control leaves the current handler registered.
        if (control->version != 0 || control->func == nullptr) return RV_ERR_INVALID_PARAMETER;
        handler_ = *control;
        hasHandler_ = true;
    }
    // run() copies the handler on each pass, so waking it makes a new timeout take effect at once.
    cv_.notify_all();
    // The library's promise: once this returns, the replaced handler is not running and is not
    // called again, so its owner may go away. From inside the callback it cannot wait for itself.
    if (thread_.get_id() != std::this_thread::get_id()) {
        // Waits until run() has cleared callbackInFlight_ after the copied handler returned. With
        // no thread, the default id matches no caller and the flag is already false.
        cv_.wait(lock, [this] { return !callbackInFlight_; });
    }
    return RV_OK;
}

int DmaChannel::start(const std::shared_ptr<MemoryHead>& head, int64_t frameCount) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (running_) return RV_ERR_ACQUISITION_RUNNING;
    if (thread_.joinable()) {
        // The previous acquisition was stopped from its own callback: its thread is ending.
        if (thread_.get_id() == std::this_thread::get_id()) return RV_ERR_ACQUISITION_RUNNING;
        std::thread previous = std::move(thread_);
        lock.unlock();
        previous.join();
        lock.lock();
        // Another host thread may have started an acquisition while the lock was released for the
        // join.
        if (running_) return RV_ERR_ACQUISITION_RUNNING;
    }
    // The head is begun before the thread exists, so every failure after this point must end it
    // again, which the catch below does.
    const int status = head->beginAcquisition(parameters_.payloadSize());
    if (status != RV_OK) return status;
    auto generator = std::make_shared<FrameGenerator>();
    try {
        prepare(*generator);
        counters_ = RvSimCounters{};
        pendingTriggers_ = 0;
        pendingErrors_.clear();
        busy_ = false;
        starved_ = false;
        // Examples: a ring of 4 gives 2, a ring of 40 gives 8, and a ring of 1 gives 0, raised to
        // 1.
        wakeBatch_ = std::max<std::size_t>(1, std::min(head->ringSize() / 2, kMaxWakeBatch));
        head_ = head;
        running_ = true;
        // The thread gets its own shared_ptr copies of head and generator, so it keeps them alive
        // after head_ is reset by stop().
        thread_ = std::thread(&DmaChannel::run, this, ++runId_, head, generator, frameCount);
    } catch (...) {
        running_ = false;
        head_.reset();
        head->endAcquisition();
        throw;
    }
    return RV_OK;
}

// The test pattern, or the images of the "Images" setting, decoded now. Images that cannot be
// played are refused with the reason in the simulator's log. With mutex_ held.
void DmaChannel::prepare(FrameGenerator& generator) const {
    const bool pictureNumbers = parameters_.writesPictureNumbers();
    if (parameters_.images().empty()) {
        generator.prepare(parameters_.geometry(), pictureNumbers);
        return;
    }
    try {
        generator.preparePlayback(
            std::make_shared<const PlaybackFrames>(parameters_.images(), parameters_.geometry(),
                                                   PlaybackFrames::kDefaultBound),
            pictureNumbers);
    } catch (const RvError& error) {
        // The error is logged with its code and reason, then rethrown unchanged so the caller
        // still receives that code.
        logRefusal(" (error " + std::to_string(error.code()) + "): " + error.reason());
        throw;
    } catch (const std::bad_alloc&) {
        logRefusal(": out of memory");
        throw RvError(RV_ERR_NOT_ENOUGH_MEMORY);
    }
}

void DmaChannel::logRefusal(const std::string& detail) const {
    SimLog::write("board " + std::to_string(boardIndex_) + " DMA " + std::to_string(dmaId_) +
                  ": cannot play images" + detail);
}

int DmaChannel::stop(const MemoryHead* head) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!running_) return RV_ERR_ACQUISITION_STOPPED;
    // Only the head the acquisition was started with can stop it.
    if (head != head_.get()) return RV_ERR_INVALID_MEMORY;
    running_ = false;
    ++runId_;
    // Pending triggers and errors are dropped so that waitIdle() callers are not left waiting on
    // work that will never run.
    pendingTriggers_ = 0;
    pendingErrors_.clear();
    std::shared_ptr<MemoryHead> used = std::move(head_);
    cv_.notify_all();
    // thread_ stays joinable here; start() refuses a restart from this same thread, and a later
    // start() or the destructor joins it.
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Inside this channel's callback: the thread sees the new run id when the callback
        // returns and ends; the next start() or the destructor joins it.
        used->endAcquisition();
        return RV_OK;
    }
    std::thread worker = std::move(thread_);
    lock.unlock();
    // The join happens outside the lock because run() must retake mutex_ to notice the new run id
    // and return.
    worker.join();
    used->endAcquisition();
    return RV_OK;
}

bool DmaChannel::isRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool DmaChannel::isAcquisitionThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return thread_.get_id() == std::this_thread::get_id();
}

// A register write on a board: the buffer is free again. The acquisition thread is woken only
// when it waits for free buffers and enough of them are free; otherwise it finds the buffer
// itself (see run()).
int DmaChannel::handBack(MemoryHead& head, int64_t index) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int status = head.handBack(index);
        if (status != RV_OK) return status;
        ++counters_.buffersHandedBack;
        // Example: with wakeBatch_ 4, the fourth free buffer wakes a starved thread. Smaller
        // numbers are left for its recheck timer, and a hand-back to any other head never wakes
        // it.
        if (starved_ && &head == head_.get() && head.freeCount() >= wakeBatch_) {
            starved_ = false;
            wake = true;
        }
    }
    if (wake) cv_.notify_all();
    return RV_OK;
}

int64_t DmaChannel::lostFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int64_t>(counters_.framesLost);
}

int DmaChannel::setTriggerMode(int mode) {
    // RVSIM_APPLET_DEFAULT selects the applet's own trigger mode.
    if (mode == RVSIM_APPLET_DEFAULT) mode = appletTriggerMode_;
    const int32_t value = mode;
    try {
        // Goes through writeTyped(), so the mode gets the same locking and wake-up as any
        // parameter write. Its RvError is turned into a status code.
        writeTyped(ChannelParameters::kTriggerMode, &value, RV_PARAM_INT);
    } catch (const RvError& error) {
        return error.code();
    }
    return RV_OK;
}

int DmaChannel::trigger(unsigned int count) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return RV_ERR_ACQUISITION_STOPPED;
        if (parameters_.triggerMode() != RVSIM_SOFTWARE_TRIGGER) return RV_ERR_NOT_AVAILABLE;
        // Triggers accumulate, and run() consumes one per frame attempt, including attempts that
        // find no buffer.
        pendingTriggers_ += count;
    }
    cv_.notify_all();
    return RV_OK;
}

int DmaChannel::deliverError(int64_t code) {
    // Only negative values are accepted as error codes.
    if (code >= 0) return RV_ERR_INVALID_VALUE;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return RV_ERR_ACQUISITION_STOPPED;
        pendingErrors_.push_back(code);
    }
    cv_.notify_all();
    return RV_OK;
}

bool DmaChannel::idle() const {
    // Queued triggers only keep the channel busy in software-trigger mode; in any other mode they
    // are ignored.
    const bool triggersOpen =
        running_ && pendingTriggers_ > 0 && parameters_.triggerMode() == RVSIM_SOFTWARE_TRIGGER;
    return !busy_ && !triggersOpen && pendingErrors_.empty();
}

int DmaChannel::waitIdle(unsigned int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    return cv_.wait_until(lock, deadline, [this] { return idle(); }) ? RV_OK : RV_ERR_TIMEOUT;
}

RvSimCounters DmaChannel::counters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

uint64_t DmaChannel::ticks(Clock::time_point time) const {
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    // A 128-bit product avoids overflow. Example: at 1 000 000 Hz, 2 500 000 000 ns becomes 2 500
    // 000 ticks.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(nanoseconds) * timestampFrequency_ /
                                 1000000000u);
}

// The acquisition thread. Holds mutex_ except while it writes a frame or calls the callback.
void DmaChannel::run(uint64_t runId, std::shared_ptr<MemoryHead> head,
                     std::shared_ptr<FrameGenerator> generator, int64_t frameCount) {
    uint64_t lastTimestamp = 0;
    int64_t pictureNumber = 0;
    bool paced = false;  // nextFrame holds the time of the next free-running frame
    Clock::time_point nextFrame;
    Clock::time_point lastActivity = Clock::now();
    bool starving = false;  // frame rate 0 and no free buffer at the last look
    Clock::duration recheck{};
    Clock::time_point recheckAt;
    std::unique_lock<std::mutex> lock(mutex_);
    while (runId_ == runId) {
        // The handler is copied under the lock on each pass, so registerHandler() can replace it
        // while a copied one is running.
        const RvApcControl handler = handler_;
        const bool haveHandler = hasHandler_;
        const bool errorsWanted = haveHandler && (handler.flags & RV_APC_DELIVERERRORS) != 0;

        // Queued errors are handled before any frame. An error without an error-delivering handler
        // is consumed without a call and without being counted.
        if (!pendingErrors_.empty()) {
            const int64_t code = pendingErrors_.front();
            pendingErrors_.pop_front();
            busy_ = true;
            callbackInFlight_ = errorsWanted;
            lock.unlock();
            if (errorsWanted) handler.func(code, handler.context);
            lock.lock();
            busy_ = false;
            callbackInFlight_ = false;
            if (errorsWanted) ++counters_.errorsDelivered;
            lastActivity = Clock::now();
            cv_.notify_all();
            continue;
        }

        const Clock::time_point now = Clock::now();
        Clock::time_point frameTime = now;  // a free-running frame starts at its scheduled time
        Clock::time_point wakeAt = Clock::time_point::max();
        // Example: with timeout 500 and the last activity at t, RV_ERR_TIMEOUT is queued at t+500.
        // Delivering it resets lastActivity, so the next one follows at t+1000 if nothing happens.
        if (errorsWanted && handler.timeout > 0) {
            const Clock::time_point timeoutAt =
                lastActivity + std::chrono::milliseconds(handler.timeout);
            if (now >= timeoutAt) {
                pendingErrors_.push_back(RV_ERR_TIMEOUT);
                continue;
            }
            wakeAt = timeoutAt;
        }

        const bool triggered = parameters_.triggerMode() == RVSIM_SOFTWARE_TRIGGER;
        bool frameDue = false;
        bool waitsForFree = false;
        // Once frameCount frames have been delivered, triggers are discarded so idle() holds and
        // the thread just waits until stopped.
        if (frameCount > 0 && pictureNumber >= frameCount) {
            pendingTriggers_ = 0;
        } else if (triggered) {
            paced = false;
            frameDue = pendingTriggers_ > 0;
        } else if (parameters_.frameRate() > 0) {
            // Example: a frame rate of 25 gives a period of 40 ms.
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / parameters_.frameRate()));
            if (!paced) {
                nextFrame = now + period;
                paced = true;
            }
            if (now >= nextFrame) {
                frameDue = true;
                frameTime = nextFrame;
                nextFrame += period;
                // Example: with a 40 ms period, nextFrame 100 and now 190, the frame is stamped
                // 100. The next slot, 140, is already past, so it moves to 230 and the missed
                // slots are skipped.
                if (nextFrame <= now) nextFrame = now + period;  // fell behind: no burst
            } else {
                wakeAt = std::min(wakeAt, nextFrame);
            }
        } else {
            paced = false;
            frameDue = head->hasFree();  // as fast as buffers come back
            if (!frameDue) {
                waitsForFree = true;
                if (!starving) {
                    recheck = kFirstRecheck;
                    recheckAt = now + recheck;
                } else if (now >= recheckAt) {
                    // Once the current recheck time has passed, the interval doubles, up to
                    // kLastRecheck.
                    recheck = std::min<Clock::duration>(recheck * 2, kLastRecheck);
                    recheckAt = now + recheck;
                }
                wakeAt = std::min(wakeAt, recheckAt);
            }
        }
        starving = waitsForFree;
        if (!frameDue) {
            // starved_ is true only while the thread waits here, which is the only time handBack()
            // should wake it.
            starved_ = waitsForFree;
            if (wakeAt == Clock::time_point::max()) {
                cv_.wait(lock);
            } else {
                cv_.wait_until(lock, wakeAt);
            }
            starved_ = false;
            continue;
        }

        // The trigger is consumed before the claim, so a trigger that finds no free buffer counts
        // as a lost frame.
        if (triggered) --pendingTriggers_;
        const int64_t buffer = head->claimNextFree();
        if (buffer < 0) {
            // A lost frame does not advance pictureNumber, so it does not count toward frameCount.
            ++counters_.framesLost;
            cv_.notify_all();
            continue;
        }
        const int64_t picture = ++pictureNumber;
        const uint64_t step = parameters_.patternStep();
        // Step and offset are read under the lock; the frame is then built from these copies with
        // the lock released.
        const int64_t offset = parameters_.timestampOffset();
        busy_ = true;
        callbackInFlight_ = haveHandler;
        lock.unlock();

        const __int128 shifted = static_cast<__int128>(ticks(frameTime)) + offset;
        // A negative offset can push the timestamp below zero, so it is clamped. Timestamps also
        // strictly increase: with lastTimestamp 1000, a computed 995 becomes 1001.
        uint64_t timestamp = shifted > 0 ? static_cast<uint64_t>(shifted) : 0;
        if (timestamp <= lastTimestamp) timestamp = lastTimestamp + 1;
        lastTimestamp = timestamp;
        generator->write(head->data(buffer), head->size(buffer), picture, step);
        // The frame is published before the callback runs, so the handler finds its buffer already
        // filled.
        head->publish(buffer, picture, timestamp);
        if (haveHandler) handler.func(picture, handler.context);

        lock.lock();
        busy_ = false;
        callbackInFlight_ = false;
        ++counters_.framesDelivered;
        lastActivity = Clock::now();
        cv_.notify_all();
    }
}

}  // namespace rvsim
