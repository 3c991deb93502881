/*
 * Turns GetSystemTimeAsFileTime's 100 ns count since 1601 into one since 1970 by joining its two
 * 32-bit halves and subtracting the epoch offset.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>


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
    // A time before 1970 gives a negative result.
    return static_cast<std::int64_t>(ticks) - kUnixEpochAsFileTime;
}

}  // namespace vaxo::templates::platform
