#pragma once
// The host's own reading of an image's pixel format code, as an integrator writes it from the
// adapter's documentation: bytes per pixel and layout of each code the adapter reports. Tests
// size host memory from this table and the reported width and height, never from what the
// adapter happens to write.

#include <cstddef>
#include <cstdint>

namespace vaxo::test {

struct HostPixelFormat {
    std::size_t bytesPerPixel;  // 0: the code describes no image a host can take
    bool planar;                // three planes of one byte per pixel each
};

inline HostPixelFormat hostPixelFormat(std::int32_t code) {
    switch (code) {
        case 0:
            return {1, false};  // Gray8
        case 9:
            return {2, false};  // Gray16
        case 7:
            return {3, false};  // RGB8, packed
        case 2:
            return {3, true};  // RGB8, planar
        case 1:
            return {4, false};  // RGBA8, packed
        case 11:
            return {6, false};  // RGB16, packed
        default:
            return {0, false};
    }
}

// Bytes of one image as the host computes them from the attributes; 0 for an unknown code.
inline std::size_t hostImageBytes(std::uint32_t width, std::uint32_t height, std::int32_t code) {
    return std::size_t{width} * height * hostPixelFormat(code).bytesPerPixel;
}

}  // namespace vaxo::test
