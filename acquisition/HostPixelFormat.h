#pragma once

#include <cstdint>

// The host's pixel format codes for the library's RV_FORMAT values, and which formats the planar
// transformation applies to. The code tells the host the bytes of an image (width x height x
// bytes per pixel of the code), so every image delivered must be exactly that:
//   RV_FORMAT 1 (Gray16)  -> 9,  2 bytes per pixel
//   RV_FORMAT 2 (RGB24)   -> 7,  3 bytes, packed; 2 with "RGB8PackedToPlanar" (three planes)
//   RV_FORMAT 3 (Gray8)   -> 0,  1 byte
//   RV_FORMAT 4 (RGBA32)  -> 1,  4 bytes
//   RV_FORMAT 6 (RGB48)   -> 11, 6 bytes, packed (planes are made of one-byte components only)
//   anything else         -> -1: no code, so no image a host could size is delivered
class HostPixelFormat {
  public:
    static constexpr std::int32_t kUnknown = -1;

    // planarSelected: "Transformation" is "RGB8PackedToPlanar".
    static std::int32_t code(std::uint32_t format, bool planarSelected);
    // Whether the planar transformation applies: only to packed pixels of three one-byte
    // components. Images of other formats are copied unchanged under their own code.
    static bool takesPlanes(std::uint32_t format);
};
