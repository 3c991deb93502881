#pragma once
// Encodes a PngImage into the bytes of a PNG file. Two back-ends: libpng where the system has it
// (PngEncoderLibpng.cpp), and a writer of the chunks over zlib where it does not (the Windows
// build, PngEncoderZlib.cpp).

#include <cstdint>
#include <vector>

#include "host/PngImage.h"

class PngEncoder {
  public:
    // Saving runs inside the acquisition loop: fast compression keeps it short.
    static constexpr int kCompressionLevel = 1;

    // Throws std::runtime_error with the reason when the image cannot be encoded.
    static std::vector<std::uint8_t> encode(const PngImage& image);
};
