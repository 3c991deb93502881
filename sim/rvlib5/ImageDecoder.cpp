/*
 * Wraps stb_image to read PNG headers and pixels from file content already in memory. probe()
 * reports size, channel count and bit depth without decoding. decode() runs probe() first and uses
 * the bit depth it found to choose the 8- or 16-bit loader, then copies the samples into a
 * DecodedImage. Failures return false with a reason that carries stb's own explanation when it
 * gives one.
 */
#include "sim/rvlib5/ImageDecoder.h"

#include <climits>

// The decoder's implementation lives in this file alone. PNG only: the decoder's PGM/PPM reader
// takes 16-bit samples in the wrong byte order and leaves the rest of a cut-off file unwritten.
// Files are read by SystemServices, so the decoder reads from memory and never opens a file.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace rvsim {

namespace {

const stbi_uc* bytesOf(const std::string& content) {
    return reinterpret_cast<const stbi_uc*>(content.data());
}

// stb takes the buffer length as an int, so content above INT_MAX bytes is refused before the
// callers cast the size.
bool tooLarge(const std::string& content, std::string& reason) {
    if (content.size() <= static_cast<std::size_t>(INT_MAX)) return false;
    reason = "file larger than 2 GiB";
    return true;
}

// Adds stb's last failure reason after a colon when stb reports one.
std::string failure(const char* what) {
    const char* detail = stbi_failure_reason();
    return std::string(what) + (detail != nullptr ? std::string(": ") + detail : std::string());
}

}  // namespace

bool ImageDecoder::probe(const std::string& content, Header& header, std::string& reason) {
    if (tooLarge(content, reason)) return false;
    const int length = static_cast<int>(content.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytesOf(content), length, &width, &height, &channels) == 0) {
        reason = failure("not a PNG image");
        return false;
    }
    header.width = static_cast<uint32_t>(width);
    header.height = static_cast<uint32_t>(height);
    header.channels = channels;
    header.bitDepth = stbi_is_16_bit_from_memory(bytesOf(content), length) != 0 ? 16 : 8;
    return true;
}

bool ImageDecoder::decode(const std::string& content, DecodedImage& image, std::string& reason) {
    Header header;
    if (!probe(content, header, reason)) return false;
    const int length = static_cast<int>(content.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Requesting 0 components keeps the file's own channel count, so a gray PNG yields 1 sample
    // per pixel and an RGBA one yields 4.
    void* pixels = header.bitDepth == 16
                       ? static_cast<void*>(stbi_load_16_from_memory(bytesOf(content), length,
                                                                     &width, &height, &channels, 0))
                       : static_cast<void*>(stbi_load_from_memory(bytesOf(content), length, &width,
                                                                  &height, &channels, 0));
    if (pixels == nullptr) {
        reason = failure("cannot be decoded");
        return false;
    }
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.channels = channels;
    image.bitDepth = header.bitDepth;
    // A 640 by 480 RGB image gives 921,600 samples; 8-bit samples are widened into the uint16_t
    // vector, and 16-bit ones are copied unchanged.
    const std::size_t count = std::size_t{image.width} * image.height * image.channels;
    if (header.bitDepth == 16) {
        const auto* wide = static_cast<const uint16_t*>(pixels);
        image.samples.assign(wide, wide + count);
    } else {
        const auto* narrow = static_cast<const uint8_t*>(pixels);
        image.samples.assign(narrow, narrow + count);
    }
    stbi_image_free(pixels);
    return true;
}

}  // namespace rvsim
