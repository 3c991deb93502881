/*
 * Implements a lock that prefers writers with one mutex and one condition variable: readers wait
 * while a writer holds or waits, and each unlock wakes every waiter to recheck its own condition.
 */
#include "adapter/LifeLock.h"

void LifeLock::lock_shared() {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return !writing_ && waitingWriters_ == 0; });
    ++readers_;
}

void LifeLock::unlock_shared() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only a waiting writer needs to hear of the last reader.
    if (--readers_ == 0 && waitingWriters_ != 0) changed_.notify_all();
}

void LifeLock::lock() {
    std::unique_lock<std::mutex> hold(mutex_);
    ++waitingWriters_;
    changed_.wait(hold, [this] { return !writing_ && readers_ == 0; });
    --waitingWriters_;
    writing_ = true;
}

void LifeLock::unlock() {
    std::lock_guard<std::mutex> hold(mutex_);
    writing_ = false;
    changed_.notify_all();
}
