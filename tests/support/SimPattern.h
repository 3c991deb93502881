#pragma once
// The simulator's test pattern as docs/simulator.md gives it, recomputed on the host's side so
// that tests can check every byte of an image the adapter delivered.

#include <cstdint>

namespace vaxo::test {

// The packed bytes of sensor pixel (x, y) in RV_FORMAT format (1 Gray16, 2 RGB24, 4 RGBA32,
// 6 RGB48, anything else one gray byte). Wider components repeat the 8-bit value (v * 257).
inline void simPatternPixel(int format, std::uint32_t x, std::uint32_t y, unsigned char* out) {
    const auto gray = static_cast<unsigned char>(x + y);
    const auto red = static_cast<unsigned char>(x);
    const auto green = static_cast<unsigned char>(y);
    const unsigned char blue = (x / 32 + y / 32) % 2 == 1 ? 192 : 64;
    switch (format) {
        case 1:
            out[0] = out[1] = gray;
            break;
        case 2:
        case 4:
            out[0] = blue;
            out[1] = green;
            out[2] = red;
            if (format == 4) out[3] = 255;
            break;
        case 6:
            out[0] = out[1] = blue;
            out[2] = out[3] = green;
            out[4] = out[5] = red;
            break;
        default:
            out[0] = gray;
            break;
    }
}

}  // namespace vaxo::test
