/*
 * Keeps readers_, waitingWriters_ and writing_ under section_ and mirrors them in three events
 * that threads block on outside it. An event can change between its wait and entering section_, so
 * both lock methods recheck the counters under section_ and loop until the check passes.
 */
#include "platform/ReadWriteLock.h"

namespace vaxo::templates::platform {

ReadWriteLock::ReadWriteLock() = default;
ReadWriteLock::~ReadWriteLock() = default;

void ReadWriteLock::lockRead() {
    for (;;) {
        noWriter_.wait();
        section_.enter();
        if (!writing_ && waitingWriters_ == 0) {
            ++readers_;
            noReaders_.reset();
            section_.leave();
            return;
        }
        section_.leave();
        // A writer holds or waits for the lock: block until no writer waits any more.
        noWaitingWriter_.wait();
    }
}

void ReadWriteLock::lockWrite() {
    section_.enter();
    // Counted before any waiting, so readers that arrive from now on see waitingWriters_ and back
    // off.
    ++waitingWriters_;
    noWaitingWriter_.reset();
    section_.leave();
    for (;;) {
        noReaders_.wait();
        noWriter_.wait();
        section_.enter();
        if (readers_ == 0 && !writing_) {
            // The last waiting writer to get in lets blocked readers retry.
            if (--waitingWriters_ == 0) noWaitingWriter_.set();
            writing_ = true;
            noWriter_.reset();
            section_.leave();
            return;
        }
        section_.leave();
    }
}

void ReadWriteLock::unlock() {
    section_.enter();
    if (writing_) {
        writing_ = false;
        noWriter_.set();
    } else if (readers_ > 0) {
        --readers_;
        if (readers_ == 0) noReaders_.set();
    }
    section_.leave();
}

}  // namespace vaxo::templates::platform
