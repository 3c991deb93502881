#pragma once

#include <cstdint>

namespace vaxo::templates::platform {

// The system clock in 100-nanosecond units since 1970-01-01, the unit of every deadline.
std::int64_t systemTime100ns();

// now + timeout, saturating at the largest signed 64-bit value instead of wrapping.
std::int64_t deadlineAfter(std::int64_t timeout100ns);

}  // namespace vaxo::templates::platform
