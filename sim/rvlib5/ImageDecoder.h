#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rvsim {

// An image file's pixels: rows of samples, each sample 8 or 16 bits wide, 1 (gray), 2 (gray,
// alpha), 3 (red, green, blue) or 4 (red, green, blue, alpha) samples per pixel.
struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    int bitDepth = 8;
    std::vector<uint16_t> samples;
};

// Decodes the images a DMA channel plays (PNG of any colour type and depth) from file content in
// memory, with stb_image; the file is read by the caller. Stateless and safe on any thread.
class ImageDecoder {
  public:
    struct Header {
        uint32_t width = 0;
        uint32_t height = 0;
        int channels = 0;
        int bitDepth = 8;
    };

    // The size and layout of an image without decoding it; false with the reason in `reason`
    // when the content is no image the decoder reads.
    static bool probe(const std::string& content, Header& header, std::string& reason);
    // The whole image; false with the reason when it cannot be decoded.
    static bool decode(const std::string& content, DecodedImage& image, std::string& reason);
};

}  // namespace rvsim
