#pragma once
// Decodes a PNG file back into samples (16-bit samples as host numbers), to check what the host
// tool wrote: with libpng where the system has it (PngReaderLibpng.cpp), with zlib in the Windows
// build (PngReaderZlib.cpp).

#include <cstdint>
#include <string>
#include <vector>

namespace vaxo::test {

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int channels = 0;
    std::vector<std::uint16_t> samples;

    std::uint16_t at(std::uint32_t x, std::uint32_t y, int channel) const {
        return samples[(static_cast<std::size_t>(y) * width + x) * channels + channel];
    }
};

// Throws std::runtime_error when the file cannot be read as PNG.
DecodedPng readPng(const std::string& path);

}  // namespace vaxo::test
