#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/Environment.h"

namespace vaxo::templates::platform {

std::optional<std::string> environmentVariable(const char* name) {
    // The value may change between the size query and the read: retry with the new size.
    std::string value(256, '\0');
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return std::nullopt;  // not set, or empty (treated as not set)
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        // Too small: length is the size needed, terminating zero included.
        value.assign(length, '\0');
    }
}

}  // namespace vaxo::templates::platform
