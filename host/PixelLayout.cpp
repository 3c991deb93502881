/*
 * Maps a pixel format code onto one packed layout through packedOf, which every member starts
 * from, using the frame grabber's format where the code is ambiguous; the constructor caches that
 * layout's byte count, so frameBytes answers 0 for an unknown one. packedByte rebuilds packed byte
 * order from the three planes of a planar image, so pictureNumber and toPng read planar and packed
 * images alike.
 */
#include "host/PixelLayout.h"

namespace {

// Widest pixel of any format is 6 bytes (RGB48); 8 leaves room for formats yet to come.
constexpr std::uint64_t kWidestPixelBytes = 8;

// The layout of the frame grabber's packed frame behind an image.
enum class Packed { None, Mono8, Mono16, Bgr24, Bgra32, Bgr48, Rgb30 };

// The planar code keeps 3-byte pixels unless the grabber format is RGB48, and then it uses 6; the
// unknown code is usable only when the grabber reports RGB30.
Packed packedOf(int code, int grabberFormat) {
    switch (code) {
        case PixelLayout::kMono8:
            return Packed::Mono8;
        case PixelLayout::kMono16:
            return Packed::Mono16;
        case PixelLayout::kBgr24:
            return Packed::Bgr24;
        case PixelLayout::kBgra32:
            return Packed::Bgra32;
        case PixelLayout::kBgr48:
            return Packed::Bgr48;
        case PixelLayout::kRgbPlanar:
            return grabberFormat == PixelLayout::kGrabberRgb48 ? Packed::Bgr48 : Packed::Bgr24;
        case PixelLayout::kUnknown:
            return grabberFormat == PixelLayout::kGrabberRgb30 ? Packed::Rgb30 : Packed::None;
        default:
            return Packed::None;
    }
}

// These are packed bytes per pixel; Rgb30 holds three 10-bit components in 5 bytes, leaving 10
// bits unused.
unsigned bytesOf(Packed packed) {
    switch (packed) {
        case Packed::Mono8:
            return 1;
        case Packed::Mono16:
            return 2;
        case Packed::Bgr24:
            return 3;
        case Packed::Bgra32:
            return 4;
        case Packed::Rgb30:
            return 5;
        case Packed::Bgr48:
            return 6;
        case Packed::None:
            break;
    }
    return 0;
}

// Components arrive little-endian and PNG stores 16-bit samples big-endian, so each sample is
// swapped on the way.
std::uint16_t little16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void putBig16(std::vector<std::uint8_t>& samples, std::size_t at, std::uint16_t value) {
    samples[at] = static_cast<std::uint8_t>(value >> 8);
    samples[at + 1] = static_cast<std::uint8_t>(value & 0xff);
}

// A 10-bit component spread over 16 bits, as the frame grabber widens components.
std::uint16_t widen10(std::uint32_t value) {
    // The top 4 bits are copied into the low bits so the full range maps onto 16 bits: 0x3FF gives
    // 0xFFFF and 0x200 gives 0x8020.
    return static_cast<std::uint16_t>((value << 6) | (value >> 4));
}

}  // namespace

PixelLayout::PixelLayout(int code, int grabberFormat) : code_(code), grabberFormat_(grabberFormat) {
    bytesPerPixel_ = bytesOf(packedOf(code_, grabberFormat_));
}

std::string PixelLayout::name() const {
    switch (packedOf(code_, grabberFormat_)) {
        case Packed::Mono8:
            return "Mono8";
        case Packed::Mono16:
            return "Mono16";
        case Packed::Bgr24:
            return planar() ? "RGB8 planar" : "BGR8 packed";
        case Packed::Bgra32:
            return "BGRA8 packed";
        case Packed::Bgr48:
            return planar() ? "RGB48 bytes in planes" : "BGR16 packed";
        case Packed::Rgb30:
            return "RGB10 packed in 40 bits";
        case Packed::None:
            break;
    }
    return "unknown";
}

std::uint64_t PixelLayout::frameBytes(std::uint32_t width, std::uint32_t height) const {
    // The width is widened to 64 bits before multiplying; 1920 x 1080 Bgr24 gives 6,220,800.
    return static_cast<std::uint64_t>(width) * height * bytesPerPixel_;
}

std::uint64_t PixelLayout::hostMemoryBytes(std::uint32_t width, std::uint32_t height) {
    // The result does not depend on the format: 640 x 480 reserves 2,457,600 bytes.
    return static_cast<std::uint64_t>(width) * height * kWidestPixelBytes;
}

std::uint8_t PixelLayout::packedByte(const std::uint8_t* image, std::uint64_t frameSize,
                                     std::uint64_t offset) const {
    if (!planar()) return image[offset];
    // Planes of frameSize / 3 bytes; the last byte of each packed triple is in the first plane.
    const std::uint64_t plane = frameSize / 3;
    // With a 2 x 2 RGB8 planar image (frameSize 12, plane 4), offset 0 reads index 8 and offset 2
    // reads index 0, so the third plane supplies the first packed byte.
    return image[(2 - offset % 3) * plane + offset / 3];
}

std::uint64_t PixelLayout::pictureNumber(const std::uint8_t* image, std::uint32_t width,
                                         std::uint32_t height) const {
    // An unknown layout is copied unchanged, so its first bytes are the frame grabber's.
    const std::uint64_t frameSize = planar() ? frameBytes(width, height) : 8;
    // A planar image smaller than 8 bytes, such as 1 x 2 RGB8 (6 bytes), holds no full number, so
    // 0 is answered.
    if (frameSize < 8) return 0;
    std::uint64_t number = 0;
    for (int i = 7; i >= 0; --i) number = (number << 8) | packedByte(image, frameSize, i);
    return number;
}

std::optional<PngImage> PixelLayout::toPng(const std::uint8_t* image, std::uint32_t width,
                                           std::uint32_t height) const {
    const Packed packed = packedOf(code_, grabberFormat_);
    if (packed == Packed::None || width == 0 || height == 0) return std::nullopt;

    PngImage png;
    png.width = width;
    png.height = height;
    // Bgra32 keeps 3 channels and drops its fourth byte; Rgb30 and Bgr48 become 16-bit samples.
    png.channels = (packed == Packed::Mono8 || packed == Packed::Mono16) ? 1 : 3;
    png.bitDepth =
        (packed == Packed::Mono16 || packed == Packed::Bgr48 || packed == Packed::Rgb30) ? 16 : 8;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    png.samples.resize(png.rowBytes() * height);

    const std::uint64_t frameSize = frameBytes(width, height);
    const unsigned bytes = bytesPerPixel_;
    // Packed bytes of one pixel, gathered from the planes when the image is planar.
    std::uint8_t pixel[8] = {};
    for (std::uint64_t i = 0; i < pixels; ++i) {
        const std::uint8_t* source = image + i * bytes;
        // For a planar image the pixel's bytes are first collected from the planes into pixel, so
        // each case below reads packed order either way.
        if (planar()) {
            for (unsigned b = 0; b < bytes; ++b)
                pixel[b] = packedByte(image, frameSize, i * bytes + b);
            source = pixel;
        }
        // Each pixel takes channels times bytes per sample in the output: 6 for 16-bit RGB, so
        // pixel 2 starts at 12.
        const std::size_t out = i * png.channels * (png.bitDepth / 8);
        switch (packed) {
            case Packed::Mono8:
                png.samples[out] = source[0];
                break;
            case Packed::Mono16:
                putBig16(png.samples, out, little16(source));
                break;
            case Packed::Bgr24:
            case Packed::Bgra32:
                png.samples[out] = source[2];
                png.samples[out + 1] = source[1];
                png.samples[out + 2] = source[0];
                break;
            case Packed::Bgr48:
                putBig16(png.samples, out, little16(source + 4));
                putBig16(png.samples, out + 2, little16(source + 2));
                putBig16(png.samples, out + 4, little16(source));
                break;
            case Packed::Rgb30: {
                std::uint64_t word = 0;
                // The 5 bytes are read little-endian into a 40-bit word; bits 20 to 29 go to the
                // first PNG channel, 10 to 19 to the second, and 0 to 9 to the third.
                for (int b = 4; b >= 0; --b) word = (word << 8) | source[b];
                putBig16(png.samples, out, widen10((word >> 20) & 0x3ff));
                putBig16(png.samples, out + 2, widen10((word >> 10) & 0x3ff));
                putBig16(png.samples, out + 4, widen10(word & 0x3ff));
                break;
            }
            case Packed::None:
                break;
        }
    }
    return png;
}
