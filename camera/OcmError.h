#pragma once

#include <cstdint>
#include <string>

namespace camera {

// "ocm error code: " followed by the signed decimal status: the text of a failed GenICam camera
// library call, thrown as AIKException.
std::string ocmErrorText(std::int32_t status);
[[noreturn]] void throwOcmError(std::int32_t status);

}  // namespace camera
