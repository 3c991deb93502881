#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <limits>

#include "platform/SystemClock.h"

namespace vaxo::templates::platform {

namespace {
// 1970-01-01 in FILETIME's units (100 ns since 1601-01-01).
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;
}  // namespace

std::int64_t systemTime100ns() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<std::int64_t>(ticks) - kUnixEpochAsFileTime;
}

std::int64_t deadlineAfter(std::int64_t timeout100ns) {
    const std::int64_t now = systemTime100ns();
    std::int64_t deadline = 0;
    if (__builtin_add_overflow(now, timeout100ns, &deadline)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return deadline;
}

}  // namespace vaxo::templates::platform
