/*
 * Holds a spin lock for the guard's lifetime: the constructor spins to turn flag from 0 to 1
 * unless owner already holds the calling thread's id, and only a guard that actually took the flag
 * clears owner and releases it.
 */
#include "platform/SpinLockVariableGuard.h"

#include "platform/ThreadId.h"

namespace vaxo::templates::platform {

SpinLockVariableGuard::SpinLockVariableGuard(std::atomic<std::uint32_t>* flag,
                                             std::atomic<std::uint32_t>* owner)
    : flag_(flag), owner_(owner) {
    const std::uint32_t self = currentThreadId();
    if (owner_ != nullptr && owner_->load(std::memory_order_relaxed) == self) {
        return;  // re-entry by the holder
    }
    std::uint32_t expected = 0;
    while (!flag_->compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
        // On failure compare_exchange_weak writes the current value into expected, so it is reset
        // to 0 before each retry.
        expected = 0;
    }
    if (owner_ != nullptr) owner_->store(self, std::memory_order_relaxed);
    acquired_ = true;
}

SpinLockVariableGuard::~SpinLockVariableGuard() {
    if (!acquired_) return;
    if (owner_ != nullptr) owner_->store(0, std::memory_order_relaxed);
    flag_->exchange(0, std::memory_order_release);
}

}  // namespace vaxo::templates::platform
