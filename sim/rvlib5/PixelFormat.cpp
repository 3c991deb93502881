/*
 * Maps description format names to RV_FORMAT codes, gives each format's pixel size, and packs one
 * pixel's 16-bit components into that format's bytes. fromName and isKnown cover the same six
 * formats. bytesPerPixel and store both fall back to a single gray byte for any other code, so
 * their layouts agree for every input. PlaybackFrames uses bytesPerPixel to size a frame and store
 * to fill it pixel by pixel.
 */
#include "sim/rvlib5/PixelFormat.h"

#include "sim/include/rvlib5.h"

namespace rvsim {

namespace {

// Writes the low byte first whatever the host byte order, which gives the little-endian layout for
// 16-bit and 48-bit formats.
void put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Both keep the top bits: narrow8(0xABCD) is 0xAB, and narrow10(0xFFFF) is 1023.
uint8_t narrow8(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
uint64_t narrow10(uint16_t value) { return value >> 6; }

}  // namespace

bool PixelFormat::isKnown(int format) {
    switch (format) {
        case RV_FORMAT_GRAY:
        case RV_FORMAT_GRAY16:
        case RV_FORMAT_COL24:
        case RV_FORMAT_COL32:
        case RV_FORMAT_COL30:
        case RV_FORMAT_COL48:
            return true;
        default:
            return false;
    }
}

// The default of 1 covers Gray8 and every unknown code; this matches the one byte that store's
// default case writes.
std::size_t PixelFormat::bytesPerPixel(int format) {
    switch (format) {
        case RV_FORMAT_GRAY16:
            return 2;
        case RV_FORMAT_COL24:
            return 3;
        case RV_FORMAT_COL32:
            return 4;
        case RV_FORMAT_COL30:
            return 5;
        case RV_FORMAT_COL48:
            return 6;
        default:
            return 1;
    }
}

int PixelFormat::fromName(const std::string& name) {
    if (name == "Gray8") return RV_FORMAT_GRAY;
    if (name == "Gray16") return RV_FORMAT_GRAY16;
    if (name == "RGB24") return RV_FORMAT_COL24;
    if (name == "RGBA32") return RV_FORMAT_COL32;
    if (name == "RGB30") return RV_FORMAT_COL30;
    if (name == "RGB48") return RV_FORMAT_COL48;
    return -1;
}

// The caller must provide bytesPerPixel(format) writable bytes at pixel.
void PixelFormat::store(int format, const Components& c, uint8_t* pixel) {
    switch (format) {
        case RV_FORMAT_GRAY16:
            put16(pixel, c.gray);
            break;
        case RV_FORMAT_COL24:
            // The 24-bit and 32-bit colour layouts put blue first, then green and red, with alpha
            // last in the 32-bit layout.
            pixel[0] = narrow8(c.blue);
            pixel[1] = narrow8(c.green);
            pixel[2] = narrow8(c.red);
            break;
        case RV_FORMAT_COL32:
            pixel[0] = narrow8(c.blue);
            pixel[1] = narrow8(c.green);
            pixel[2] = narrow8(c.red);
            pixel[3] = narrow8(c.alpha);
            break;
        case RV_FORMAT_COL30: {
            // Blue takes bits 0–9, green bits 10–19 and red bits 20–29; the top ten of the forty
            // bits stay zero. With all three components at 0xFFFF the word is 0x3FFFFFFF, stored
            // as FF FF FF 3F 00.
            const uint64_t word =
                narrow10(c.blue) | (narrow10(c.green) << 10) | (narrow10(c.red) << 20);
            for (int i = 0; i < 5; ++i) pixel[i] = static_cast<uint8_t>(word >> (8 * i));
            break;
        }
        case RV_FORMAT_COL48:
            put16(pixel, c.blue);
            put16(pixel + 2, c.green);
            put16(pixel + 4, c.red);
            break;
        default:
            // Gray8 and unknown codes write one byte from the top of the gray component.
            pixel[0] = narrow8(c.gray);
            break;
    }
}

}  // namespace rvsim
