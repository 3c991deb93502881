#pragma once

#include <optional>
#include <string>

namespace vaxo::templates::platform {

// The value of an environment variable, or nothing when it is not set or empty.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace vaxo::templates::platform
