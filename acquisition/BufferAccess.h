#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "acquisition/Buffer.h"
#include "acquisition/BufferCoordinator.h"
#include "acquisition/BufferQueue.h"
#include "acquisition/TakenImage.h"
#include "platform/TimedLocking.h"

// A scoped hold of a BufferCoordinator's mutex; every queue change is made through one. When it
// ends it first wakes the host threads waiting for an image, if it added one, then unlocks.
//
// Construct it on the stack on the image path: BufferCoordinator::access() makes one with
// make_shared, which costs a heap allocation per frame. The coordinator must outlive it.
//
// Threads: the frame-grabber library's callback thread (new frames) and the host's threads
// (waiting, fetching, releasing, resetting).
class BufferAccess {
  public:
    // Blocks until the mutex is taken.
    explicit BufferAccess(BufferCoordinator& coordinator);
    // Tries until deadline (system time, 100 ns units since 1970); a deadline already past still
    // takes a free mutex. Check locked() before using the access.
    BufferAccess(BufferCoordinator& coordinator, std::int64_t deadline);
    ~BufferAccess();

    BufferAccess(const BufferAccess&) = delete;
    BufferAccess& operator=(const BufferAccess&) = delete;

    bool locked() const;
    // For an access that did not get the mutex: tries again until deadline, as the constructor
    // does. True once the mutex is held.
    bool lockBefore(std::int64_t deadline);

    // The queues, valid while this access lives.
    BufferQueue& freeQueue();
    BufferQueue& readyQueue();

    // Moves a filled buffer from the free queue to the back of the ready queue; the host threads
    // waiting for an image are woken when this access ends.
    void moveToReady(const std::weak_ptr<Buffer>& buffer);
    // Gives every waiting image back to the DMA port, oldest first.
    void returnAllReady();
    // Gives the oldest waiting image back to the DMA port; nothing when none waits.
    void returnOldestReady();
    // Waits once, releasing the mutex meanwhile, until a buffer was made ready or the deadline
    // passed (either may also end early); the caller re-checks the ready queue.
    void waitForReady(std::int64_t deadline);
    // Makes the oldest ready buffer current; the previous current is dropped.
    void takeCurrent();
    std::weak_ptr<Buffer> getCurrent() const;
    // The live current buffer, or null; the same as getCurrent().lock() without the copy.
    std::shared_ptr<Buffer> lockCurrent() const;
    // Whether there is no live current buffer; the same as getCurrent().expired() without the
    // copy.
    bool currentExpired() const;
    // Puts the current buffer back on the free queue, empties current and gives the buffer back
    // to the DMA port. Nothing when there is no live current buffer.
    void releaseCurrent();
    // Takes the live current image out of the queues for a copy outside the lock: no other
    // thread gets it, and it is not handed back before finishCopy. Requires a live current.
    TakenImage takeForCopy();
    // Ends a copy. A delivered image goes back to the free queue and the DMA port; one whose
    // copy failed becomes current again (or goes back when another is current). An image of an
    // earlier generation belongs to a ring that is gone or restarted: it is only dropped.
    void finishCopy(const TakenImage& taken, bool delivered);
    // Waits, releasing the mutex meanwhile, until no image is being copied.
    void waitForCopies();
    // The generation of the ring and run the queues hold now.
    std::uint64_t generation() const;

    // Empties both queues, drops the current buffer (the library takes it as free again) and
    // puts the given ring on the free queue in order, as a new generation. Releases nothing.
    void reset(const std::vector<std::shared_ptr<Buffer>>& buffers);
    void reset(const std::vector<std::weak_ptr<Buffer>>& buffers);

  private:
    template <typename List>
    void resetFrom(const List& buffers);
    // Puts a popped buffer back on the free queue and releases it; an expired one is dropped.
    void returnToFree(const std::weak_ptr<Buffer>& buffer);
    // The same for a buffer the caller holds.
    void returnLiveToFree(const std::shared_ptr<Buffer>& live);
    void requireLock() const;

    BufferCoordinator& coordinator_;
    vaxo::templates::platform::locking::UniqueLock<vaxo::templates::platform::locking::TimedMutex>
        lock_;
    bool readyAdded_ = false;
};
