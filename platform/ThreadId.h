#pragma once

#include <cstdint>

namespace vaxo::templates::platform {

// The calling thread's operating-system id (as log records and spin-lock owners carry it).
std::uint32_t currentThreadId();

}  // namespace vaxo::templates::platform
