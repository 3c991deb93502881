/*
 * Reads CLOCK_REALTIME; seconds times 10,000,000 plus nanoseconds divided by 100 give 100 ns
 * units.
 */
#include <ctime>

#include "platform/SystemClock.h"

namespace vaxo::templates::platform {

std::int64_t systemTime100ns() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

}  // namespace vaxo::templates::platform
