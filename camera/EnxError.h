#pragma once

#include <cstdint>
#include <string>

namespace camera {

// "enx error code: " followed by the signed decimal status: the text of a failed GigE camera
// library call, thrown as AIKException.
std::string enxErrorText(std::int32_t status);
[[noreturn]] void throwEnxError(std::int32_t status);
// A std::runtime_error whose text is `prefix` followed by the library's description of `status`.
[[noreturn]] void throwEnxDescribed(const char* prefix, std::int32_t status);

}  // namespace camera
