#include "sim/rvlib5/FrameGenerator.h"

#include <algorithm>
#include <cstring>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/PixelFormat.h"

namespace rvsim {

namespace {

void put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t widen16(uint8_t value) { return static_cast<uint16_t>(value * 257); }
uint32_t widen10(uint8_t value) { return (uint32_t{value} << 2) | (value >> 6); }

}  // namespace

uint8_t FrameGenerator::gray(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x + y); }
uint8_t FrameGenerator::red(uint32_t x, uint32_t) { return static_cast<uint8_t>(x); }
uint8_t FrameGenerator::green(uint32_t, uint32_t y) { return static_cast<uint8_t>(y); }
uint8_t FrameGenerator::blue(uint32_t x, uint32_t y) {
    return ((x / 32 + y / 32) % 2 == 1) ? 192 : 64;
}

void FrameGenerator::writePixel(uint8_t* pixel, uint32_t x, uint32_t y) const {
    switch (geometry_.format) {
        case RV_FORMAT_GRAY16:
            put16(pixel, widen16(gray(x, y)));
            break;
        case RV_FORMAT_COL24:
            pixel[0] = blue(x, y);
            pixel[1] = green(x, y);
            pixel[2] = red(x, y);
            break;
        case RV_FORMAT_COL32:
            pixel[0] = blue(x, y);
            pixel[1] = green(x, y);
            pixel[2] = red(x, y);
            pixel[3] = 255;
            break;
        case RV_FORMAT_COL30: {
            uint64_t word = widen10(blue(x, y)) | (uint64_t{widen10(green(x, y))} << 10) |
                            (uint64_t{widen10(red(x, y))} << 20);
            for (int i = 0; i < 5; ++i) pixel[i] = static_cast<uint8_t>(word >> (8 * i));
            break;
        }
        case RV_FORMAT_COL48:
            put16(pixel, widen16(blue(x, y)));
            put16(pixel + 2, widen16(green(x, y)));
            put16(pixel + 4, widen16(red(x, y)));
            break;
        default:
            pixel[0] = gray(x, y);
            break;
    }
}

void FrameGenerator::prepare(const FrameGeometry& geometry) {
    geometry_ = geometry;
    bytesPerPixel_ = PixelFormat::bytesPerPixel(geometry.format);
    rowBytes_ = std::size_t{geometry.width} * bytesPerPixel_;
    frameSize_ = rowBytes_ * geometry.height;
    const std::size_t bandWidth = std::size_t{geometry.width} + kPeriod - 1;
    bandRowBytes_ = bandWidth * bytesPerPixel_;
    band_.assign(bandRowBytes_ * geometry.height, 0);
    for (uint32_t row = 0; row < geometry.height; ++row) {
        uint8_t* line = band_.data() + row * bandRowBytes_;
        for (std::size_t column = 0; column < bandWidth; ++column) {
            writePixel(line + column * bytesPerPixel_,
                       static_cast<uint32_t>(geometry.xOffset + column), geometry.yOffset + row);
        }
    }
}

void FrameGenerator::write(uint8_t* destination, std::size_t capacity, int64_t pictureNumber,
                           uint64_t step) const {
    const uint64_t moved = static_cast<uint64_t>(pictureNumber > 0 ? pictureNumber - 1 : 0);
    const std::size_t shift = static_cast<std::size_t>((moved * step) % kPeriod);
    const uint8_t* source = band_.data() + shift * bytesPerPixel_;
    std::size_t written = 0;
    for (uint32_t row = 0; row < geometry_.height && written < capacity; ++row) {
        const std::size_t count = std::min(rowBytes_, capacity - written);
        std::memcpy(destination + written, source + row * bandRowBytes_, count);
        written += count;
    }
    const uint64_t number = static_cast<uint64_t>(pictureNumber);
    for (std::size_t i = 0; i < 8 && i < capacity; ++i) {
        destination[i] = static_cast<uint8_t>(number >> (8 * i));
    }
}

}  // namespace rvsim
