/*
 * Adds a timeout to the current 100 ns system time; __builtin_add_overflow detects a sum past
 * INT64_MAX, which is then returned instead.
 */
#include "platform/SystemClock.h"

#include <limits>

namespace vaxo::templates::platform {

std::int64_t deadlineAfter(std::int64_t timeout100ns) {
    const std::int64_t now = systemTime100ns();
    std::int64_t deadline = 0;
    if (__builtin_add_overflow(now, timeout100ns, &deadline)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return deadline;
}

}  // namespace vaxo::templates::platform
