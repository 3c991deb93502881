#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/ManualResetEvent.h"

namespace vaxo::templates::platform {

struct ManualResetEvent::Native {
    HANDLE event = nullptr;
};

ManualResetEvent::ManualResetEvent(bool signalled) : native_(std::make_unique<Native>()) {
    // Manual reset: the event stays signalled, and lets every waiter through, until reset.
    native_->event = ::CreateEventA(nullptr, TRUE, signalled ? TRUE : FALSE, nullptr);
}

ManualResetEvent::~ManualResetEvent() {
    if (native_->event != nullptr) ::CloseHandle(native_->event);
}

void ManualResetEvent::set() { ::SetEvent(native_->event); }
void ManualResetEvent::reset() { ::ResetEvent(native_->event); }
void ManualResetEvent::wait() { ::WaitForSingleObject(native_->event, INFINITE); }

}  // namespace vaxo::templates::platform
