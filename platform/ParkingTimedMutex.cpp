#include "platform/ParkingTimedMutex.h"

namespace vaxo::templates::platform {

bool ParkingTimedMutex::lockParked(const std::chrono::system_clock::time_point* deadline) {
    std::unique_lock<std::mutex> park(parking_);
    for (;;) {
        // Taking it as waited-for may cost its next unlock a needless wake; marking it only
        // held could lose the wake another parked thread needs.
        if (state_.exchange(kWaited, std::memory_order_acquire) == kFree) return true;
        if (deadline == nullptr) {
            parked_.wait(park);
        } else {
            // Woken or timed out, the next turn tries once more: a wake meant for this thread
            // is not lost to a deadline that passed meanwhile.
            if (std::chrono::system_clock::now() >= *deadline) return false;
            parked_.wait_until(park, *deadline);
        }
    }
}

void ParkingTimedMutex::wakeOne() noexcept {
    std::lock_guard<std::mutex> park(parking_);
    parked_.notify_one();
}

}  // namespace vaxo::templates::platform
