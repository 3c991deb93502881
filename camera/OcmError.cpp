#include "camera/OcmError.h"

#include "errors/AIKException.h"

namespace camera {

// Turns a failed library status into text and throws it; status -3099 gives "ocm error code:
// -3099".
std::string ocmErrorText(std::int32_t status) {
    return "ocm error code: " + std::to_string(status);
}

void throwOcmError(std::int32_t status) { throw AIKException(ocmErrorText(status)); }

}  // namespace camera
