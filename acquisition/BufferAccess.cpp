/*
 * Holds a BufferCoordinator's mutex for one operation and makes every change to its free queue,
 * ready queue, current image, copy count and generation. Filled buffers move from free to ready on
 * the library's thread. A host fetch waits on the coordinator's condition, makes the oldest ready
 * buffer current, and either reads it in place or takes it for a copy that finishCopy ends. Giving
 * a buffer back always pushes it on the free queue before calling its release, and a reset starts
 * a new generation that voids earlier copies.
 */
#include "acquisition/BufferAccess.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/SystemClock.h"
#include "platform/TimedLocking.h"

namespace {

namespace locking = vaxo::templates::platform::locking;

// A future deadline in 100 ns units since 1970 in nanoseconds of the same system clock;
// deadlines beyond what nanoseconds can hold saturate (they lie centuries ahead).
std::int64_t toNanoseconds(std::int64_t deadline) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / 100;
    // Deadlines above kLargest (about 9.2e16, i.e. near year 2262) clamp so the product fits; for
    // example, 1.7e16 becomes 1.7e18 ns unchanged.
    return std::min(deadline, kLargest) * 100;
}

}  // namespace

BufferAccess::BufferAccess(BufferCoordinator& coordinator)
    : coordinator_(coordinator), lock_(coordinator.mutex_) {}

BufferAccess::BufferAccess(BufferCoordinator& coordinator, std::int64_t deadline)
    : coordinator_(coordinator), lock_(coordinator.mutex_, locking::try_to_lock) {
    // try_to_lock first, so a free mutex costs no clock read; only a held one falls back to the
    // timed attempt.
    if (!lock_.owns_lock()) lockBefore(deadline);
}

bool BufferAccess::lockBefore(std::int64_t deadline) {
    if (lock_.owns_lock()) return true;
    // A free mutex is taken without reading the clock; the clock matters only for a held one.
    if (!lock_.try_lock() && deadline > vaxo::templates::platform::systemTime100ns()) {
        lock_.try_lock_until(locking::lockTimePoint(toNanoseconds(deadline)));
    }
    return lock_.owns_lock();
}

BufferAccess::~BufferAccess() {
    // Only an access that added a ready buffer wakes the waiters, and only while it still holds
    // the mutex.
    if (readyAdded_ && lock_.owns_lock()) {
        coordinator_.condition_.notify_all();
    }
}

bool BufferAccess::locked() const { return lock_.owns_lock(); }

void BufferAccess::requireLock() const {
    if (!lock_.owns_lock()) {
        throw std::logic_error("BufferAccess used without holding the buffer lock");
    }
}

BufferQueue& BufferAccess::freeQueue() {
    requireLock();
    return coordinator_.freeQueue_;
}

BufferQueue& BufferAccess::readyQueue() {
    requireLock();
    return coordinator_.readyQueue_;
}

void BufferAccess::moveToReady(const std::weak_ptr<Buffer>& buffer) {
    requireLock();
    coordinator_.freeQueue_.remove(buffer);
    coordinator_.readyQueue_.push(buffer);
    readyAdded_ = true;
}

void BufferAccess::returnToFree(const std::weak_ptr<Buffer>& buffer) {
    const std::shared_ptr<Buffer> live = buffer.lock();
    if (live) returnLiveToFree(live);
}

void BufferAccess::returnLiveToFree(const std::shared_ptr<Buffer>& live) {
    // Queued before release runs, so a throwing release cannot lose the buffer.
    coordinator_.freeQueue_.push(live);
    live->release(live.get());
}

void BufferAccess::returnAllReady() {
    requireLock();
    while (!coordinator_.readyQueue_.empty()) {
        // Each popped buffer goes through returnToFree, which drops expired ones instead of
        // queuing them.
        returnToFree(coordinator_.readyQueue_.pop());
    }
}

void BufferAccess::returnOldestReady() {
    requireLock();
    if (!coordinator_.readyQueue_.empty()) {
        returnToFree(coordinator_.readyQueue_.pop());
    }
}

void BufferAccess::waitForReady(std::int64_t deadline) {
    requireLock();
    // A deadline already past returns at once without releasing the mutex.
    if (vaxo::templates::platform::systemTime100ns() < deadline) {
        coordinator_.condition_.wait_until(lock_, locking::waitTimePoint(toNanoseconds(deadline)));
    }
}

void BufferAccess::takeCurrent() {
    requireLock();
    // awaitCurrent calls this only after finding the ready queue non-empty.
    coordinator_.current_ = coordinator_.readyQueue_.pop();
}

std::weak_ptr<Buffer> BufferAccess::getCurrent() const {
    requireLock();
    return coordinator_.current_;
}

std::shared_ptr<Buffer> BufferAccess::lockCurrent() const {
    requireLock();
    return coordinator_.current_.lock();
}

bool BufferAccess::currentExpired() const {
    requireLock();
    return coordinator_.current_.expired();
}

void BufferAccess::releaseCurrent() {
    requireLock();
    const std::weak_ptr<Buffer> current = std::move(coordinator_.current_);
    // current is empty before returnToFree runs the release callback.
    coordinator_.current_.reset();
    returnToFree(current);
}

TakenImage BufferAccess::takeForCopy() {
    requireLock();
    // The generation is captured with the buffer so finishCopy can tell whether the ring was reset
    // during the copy.
    TakenImage taken{coordinator_.current_.lock(), coordinator_.generation_};
    if (!taken.buffer) throw std::logic_error("no current image to copy");
    coordinator_.current_.reset();
    // Counted so that waitForCopies can hold a start until this copy ends.
    ++coordinator_.copying_;
    return taken;
}

void BufferAccess::finishCopy(const TakenImage& taken, bool delivered) {
    requireLock();
    // A signal costs a lock of its own: only a waiting start is told.
    if (--coordinator_.copying_ == 0 && coordinator_.copyWaiters_ != 0) {
        coordinator_.copiesDone_.notify_all();
    }
    // An image of an earlier generation is neither queued nor released.
    if (taken.generation != coordinator_.generation_) return;
    // A failed copy with no other current image becomes current again, so the next fetch gets it.
    if (!delivered && coordinator_.current_.expired()) {
        coordinator_.current_ = taken.buffer;
        return;
    }
    returnLiveToFree(taken.buffer);
}

void BufferAccess::waitForCopies() {
    requireLock();
    ++coordinator_.copyWaiters_;
    while (coordinator_.copying_ != 0) coordinator_.copiesDone_.wait(lock_);
    --coordinator_.copyWaiters_;
}

std::uint64_t BufferAccess::generation() const {
    requireLock();
    return coordinator_.generation_;
}

template <typename List>
void BufferAccess::resetFrom(const List& buffers) {
    requireLock();
    // The new generation voids outstanding TakenImages and descriptions: for example, a copy taken
    // at 3 that finishes after the step to 4 is dropped.
    ++coordinator_.generation_;
    BufferQueue& freeQueue = coordinator_.freeQueue_;
    BufferQueue& readyQueue = coordinator_.readyQueue_;
    freeQueue.clear();
    readyQueue.clear();
    coordinator_.current_.reset();
    // Either queue may hold the whole ring; reserving here keeps push free of allocation.
    freeQueue.reserve(buffers.size());
    readyQueue.reserve(buffers.size());
    for (const auto& buffer : buffers) {
        freeQueue.push(buffer);
    }
}

void BufferAccess::reset(const std::vector<std::shared_ptr<Buffer>>& buffers) {
    resetFrom(buffers);
}

void BufferAccess::reset(const std::vector<std::weak_ptr<Buffer>>& buffers) { resetFrom(buffers); }
