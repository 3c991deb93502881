#include <cstdlib>

#include "platform/Environment.h"

namespace vaxo::templates::platform {

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace vaxo::templates::platform
