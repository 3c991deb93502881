#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/ThreadId.h"

namespace vaxo::templates::platform {

std::uint32_t currentThreadId() {
    // Never 0 for a running thread, so 0 can keep meaning "no owner".
    return static_cast<std::uint32_t>(::GetCurrentThreadId());
}

}  // namespace vaxo::templates::platform
