#pragma once

#include <cstdint>
#include <string>

namespace rvlib {

// "rv error code: " followed by the signed decimal code: the text of every failed library call.
std::string rvErrorText(std::int64_t code);
[[noreturn]] void throwRvError(std::int64_t code);

}  // namespace rvlib
