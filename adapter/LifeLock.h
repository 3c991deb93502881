#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The adapter's life lock: many exports at once (shared), or one that creates or destroys the
// registry and the LogWrap (exclusive). A writer that waits keeps new readers out, so a release
// is not starved by hosts polling without pause. Built on a plain mutex and condition variable,
// which behave the same on every system the adapter runs on.
class LifeLock {
  public:
    // The standard library's lock names, so that std::shared_lock and std::unique_lock hold it.
    void lock_shared();
    void unlock_shared();
    void lock();
    void unlock();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // All guarded by mutex_.
    std::uint32_t readers_ = 0;
    std::uint32_t waitingWriters_ = 0;
    bool writing_ = false;
};
