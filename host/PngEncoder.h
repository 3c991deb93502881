#pragma once
// Encodes a PngImage into the bytes of a PNG file. Two back-ends: libpng where the system has it
// (PngEncoderLibpng.cpp), and a writer of the chunks over zlib where it does not (the Windows
// build, PngEncoderZlib.cpp).

#include <cstdint>
#include <vector>

#include "host/PngImage.h"

class PngEncoder {
  public:
    enum class Compression {
        // Saving inside the acquisition loop: zlib's fastest level, and with zlib alone rows go
        // unfiltered, which keeps saving short.
        Fast,
        // Pictures embedded in a report page, made after the acquisition: zlib's best level, and
        // with zlib alone every row filtered by the row above it ("Up"), which shrinks smooth
        // pictures several times over.
        Small,
    };

    // Throws std::runtime_error with the reason when the image cannot be encoded.
    static std::vector<std::uint8_t> encode(const PngImage& image, Compression compression);

  private:
    static int level(Compression compression) { return compression == Compression::Fast ? 1 : 9; }
};
