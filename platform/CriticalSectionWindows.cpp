/*
 * Wraps a Win32 critical section behind enter and leave, initialised in the constructor and
 * deleted in the destructor. A critical section lets its owning thread enter again, so each enter
 * needs its own leave.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/CriticalSection.h"

namespace vaxo::templates::platform {

struct CriticalSection::Native {
    CRITICAL_SECTION section;
};

CriticalSection::CriticalSection() : native_(std::make_unique<Native>()) {
    ::InitializeCriticalSection(&native_->section);
}
CriticalSection::~CriticalSection() { ::DeleteCriticalSection(&native_->section); }
void CriticalSection::enter() { ::EnterCriticalSection(&native_->section); }
void CriticalSection::leave() { ::LeaveCriticalSection(&native_->section); }

}  // namespace vaxo::templates::platform
