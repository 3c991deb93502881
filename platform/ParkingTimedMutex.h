#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vaxo::templates::platform {

// A timed mutex whose lock and unlock, when no other thread wants it, are one atomic operation
// each and call nothing. A thread that has to wait parks on a condition variable, and an unlock
// that finds parked threads wakes one of them. For a lock taken and given back several times
// per frame, almost always free; a system mutex costs a library call each way.
//
// Not recursive; unlock only from the thread that holds it, and destroy it only once no thread
// can still be in an unlock (its owner outlives every hold). Lockable and TimedLockable, so it
// works with std::unique_lock and with condition_variable_any.
class ParkingTimedMutex {
  public:
    ParkingTimedMutex() = default;
    ParkingTimedMutex(const ParkingTimedMutex&) = delete;
    ParkingTimedMutex& operator=(const ParkingTimedMutex&) = delete;

    bool try_lock() noexcept {
        int expected = kFree;
        return state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                              std::memory_order_relaxed);
    }

    void lock() {
        if (!try_lock()) lockParked(nullptr);
    }

    // Tries until the deadline of the system clock; a deadline already past still takes a
    // free mutex.
    bool try_lock_until(const std::chrono::system_clock::time_point& deadline) {
        return try_lock() || lockParked(&deadline);
    }

    void unlock() noexcept {
        if (state_.exchange(kFree, std::memory_order_release) == kWaited) wakeOne();
    }

  private:
    static constexpr int kFree = 0;
    static constexpr int kHeld = 1;
    // Held, and a thread may be parked waiting for it: the unlock wakes one.
    static constexpr int kWaited = 2;

    // Parks until the mutex is taken or the deadline (none: no limit) has passed.
    bool lockParked(const std::chrono::system_clock::time_point* deadline);
    void wakeOne() noexcept;

    std::atomic<int> state_{kFree};
    // Guards the parking only: a waiter marks the mutex waited-for and parks under it, so the
    // unlock that must wake it cannot come in between.
    std::mutex parking_;
    std::condition_variable parked_;
};

}  // namespace vaxo::templates::platform
