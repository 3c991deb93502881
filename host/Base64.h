#pragma once
// Base64 (RFC 4648, with padding) for the pictures a report page embeds as data: URIs. Neither
// zlib nor nlohmann/json offers it, and Debian's small base64 library has no Windows build for
// the cross-compiled tool.

#include <cstdint>
#include <string>
#include <vector>

class Base64 {
  public:
    static std::string encode(const std::vector<std::uint8_t>& bytes);
};
