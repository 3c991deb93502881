/*
 * Turns camera library status codes into exceptions: a bare code as AIKException, or a prefix plus
 * the library's description as std::runtime_error.
 */
#include "camera/EnxError.h"

#include <stdexcept>

#include "camera/EnxLibrary.h"
#include "errors/AIKException.h"

namespace camera {

std::string enxErrorText(std::int32_t status) {
    // Status -7 gives "enx error code: -7".
    return "enx error code: " + std::to_string(status);
}

void throwEnxError(std::int32_t status) { throw AIKException(enxErrorText(status)); }

void throwEnxDescribed(const char* prefix, std::int32_t status) {
    const char* description = Enx_getErrorDescription(status);
    // A null description leaves only the prefix.
    throw std::runtime_error(std::string(prefix) + (description ? description : ""));
}

}  // namespace camera
