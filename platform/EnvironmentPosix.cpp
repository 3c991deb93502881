#include <cstdlib>

#include "platform/Environment.h"

namespace vaxo::templates::platform {

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    // Empty counts as not set, as on Windows, where an empty variable cannot exist.
    if (value == nullptr || value[0] == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace vaxo::templates::platform
