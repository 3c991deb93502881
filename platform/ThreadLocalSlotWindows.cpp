#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>

#include "platform/ThreadLocalSlot.h"

namespace vaxo::templates::platform {

// Fiber-local storage: unlike thread-local storage its callback runs for every thread that ends
// with a value set, also in a DLL that asked for no thread notifications.
ThreadLocalSlot::ThreadLocalSlot(Destroy destroy) {
    const DWORD key = ::FlsAlloc(reinterpret_cast<PFLS_CALLBACK_FUNCTION>(destroy));
    if (key == FLS_OUT_OF_INDEXES) throw std::runtime_error("No thread-local slot is left.");
    key_ = key;
}

void* ThreadLocalSlot::get() const { return ::FlsGetValue(static_cast<DWORD>(key_)); }

void ThreadLocalSlot::set(void* value) {
    if (!::FlsSetValue(static_cast<DWORD>(key_), value)) {
        throw std::runtime_error("The thread-local slot cannot be set.");
    }
}

}  // namespace vaxo::templates::platform
