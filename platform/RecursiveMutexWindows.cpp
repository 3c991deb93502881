#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/RecursiveMutex.h"

namespace vaxo::templates::platform {

// A Windows mutex object may be taken again by the thread that owns it; each wait needs one
// release.
struct RecursiveMutex::Native {
    HANDLE mutex = nullptr;
};

RecursiveMutex::RecursiveMutex() : native_(std::make_unique<Native>()) {
    native_->mutex = ::CreateMutexA(nullptr, FALSE, nullptr);
}

RecursiveMutex::~RecursiveMutex() {
    if (native_->mutex != nullptr) ::CloseHandle(native_->mutex);
}

void RecursiveMutex::lock() {
    // WAIT_ABANDONED (an owner thread ended while holding it) also hands over ownership.
    ::WaitForSingleObject(native_->mutex, INFINITE);
    ++lockCount_;
}

void RecursiveMutex::unlock() {
    --lockCount_;
    ::ReleaseMutex(native_->mutex);
}

}  // namespace vaxo::templates::platform
