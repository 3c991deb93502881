#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rvsim {

// The pixel formats a DMA channel can deliver (RV_FORMAT values) and their memory layout.
class PixelFormat {
  public:
    static bool isKnown(int format);
    // Bytes one pixel takes in a buffer; the adapter sizes its buffers with the same table.
    static std::size_t bytesPerPixel(int format);
    // Format code for a description name ("Gray8", "Gray16", "RGB24", "RGBA32", "RGB30",
    // "RGB48"); -1 when unknown.
    static int fromName(const std::string& name);

    // One pixel's components, 16 bits each. A narrower format keeps the top bits (8 bits: value
    // / 256, 10 bits: value / 64), so an 8-bit value v widened to v × 257 comes back as v, and
    // as v × 4 + v / 64 in 10 bits.
    struct Components {
        uint16_t gray = 0;
        uint16_t red = 0;
        uint16_t green = 0;
        uint16_t blue = 0;
        uint16_t alpha = 0xffff;
    };
    // An 8-bit component in 16 bits: v × 257.
    static uint16_t widen(uint8_t value) { return static_cast<uint16_t>(value * 257); }
    // Writes the pixel in the format's layout (bytesPerPixel bytes, little-endian).
    static void store(int format, const Components& components, uint8_t* pixel);
};

}  // namespace rvsim
