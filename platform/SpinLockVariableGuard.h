#pragma once

#include <atomic>
#include <cstdint>

namespace vaxo::templates::platform {

// The pair of process-wide words a spin lock works on: flag (0 free, 1 taken) and the id of the
// owning thread (0 when free). Only the holder writes its own id into owner.
struct SpinLockVariables {
    std::atomic<std::uint32_t> flag{0};
    std::atomic<std::uint32_t> owner{0};
};

// Spin lock over a flag/owner pair, re-entrant for the owning thread: a nested guard on the same
// pair takes nothing and releases nothing. With a null owner it is a plain spin lock.
struct SpinLockVariableGuard {
    SpinLockVariableGuard(std::atomic<std::uint32_t>* flag, std::atomic<std::uint32_t>* owner);
    explicit SpinLockVariableGuard(SpinLockVariables& variables)
        : SpinLockVariableGuard(&variables.flag, &variables.owner) {}
    virtual ~SpinLockVariableGuard();
    SpinLockVariableGuard(const SpinLockVariableGuard&) = delete;
    SpinLockVariableGuard& operator=(const SpinLockVariableGuard&) = delete;

    bool acquired() const { return acquired_; }

  private:
    std::atomic<std::uint32_t>* flag_;
    std::atomic<std::uint32_t>* owner_;
    bool acquired_ = false;
};

}  // namespace vaxo::templates::platform
