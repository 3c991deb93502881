#pragma once
// A picture ready for PNG: rows of samples, 16-bit samples big-endian as PNG stores them.

#include <cstdint>
#include <vector>

struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 8;  // 8 or 16
    int channels = 1;  // 1 gray, 3 RGB
    std::vector<std::uint8_t> samples;

    std::size_t rowBytes() const {
        return static_cast<std::size_t>(width) * channels * (bitDepth / 8);
    }
};
