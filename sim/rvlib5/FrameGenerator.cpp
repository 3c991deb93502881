/*
 * Produces the bytes of each frame a DMA channel delivers, either from a moving synthetic pattern
 * or from ready-made played frames. prepare() renders every pixel once into band_, and
 * writePattern() then copies the window out of it at a column offset that grows by step per
 * picture. When preparePlayback() has set playback_, write() takes frames from PlaybackFrames
 * instead. Either way, write() then stamps the picture number over the first bytes.
 */
#include "sim/rvlib5/FrameGenerator.h"

#include <algorithm>
#include <cstring>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/PixelFormat.h"

namespace rvsim {

// Each component wraps at 256 along x, so the whole image repeats every kPeriod columns; gray at
// (200, 100) is 300, truncated to 44.
uint8_t FrameGenerator::gray(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x + y); }
uint8_t FrameGenerator::red(uint32_t x, uint32_t) { return static_cast<uint8_t>(x); }
uint8_t FrameGenerator::green(uint32_t, uint32_t y) { return static_cast<uint8_t>(y); }
// Checkerboard of 32-pixel squares: (40, 0) gives 1 + 0, which is odd, so 192; its 64-column
// period divides kPeriod.
uint8_t FrameGenerator::blue(uint32_t x, uint32_t y) {
    return ((x / 32 + y / 32) % 2 == 1) ? 192 : 64;
}

void FrameGenerator::writePixel(uint8_t* pixel, uint32_t x, uint32_t y) const {
    PixelFormat::Components components;
    components.gray = PixelFormat::widen(gray(x, y));
    components.red = PixelFormat::widen(red(x, y));
    components.green = PixelFormat::widen(green(x, y));
    components.blue = PixelFormat::widen(blue(x, y));
    PixelFormat::store(geometry_.format, components, pixel);
}

void FrameGenerator::prepare(const FrameGeometry& geometry, bool pictureNumbers) {
    pictureNumbers_ = pictureNumbers;
    geometry_ = geometry;
    bytesPerPixel_ = PixelFormat::bytesPerPixel(geometry.format);
    rowBytes_ = std::size_t{geometry.width} * bytesPerPixel_;
    frameSize_ = rowBytes_ * geometry.height;
    // The extra kPeriod - 1 columns let any shift from 0 to 255 still find width columns; width
    // 1024 gives a 1279-column band.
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

void FrameGenerator::preparePlayback(std::shared_ptr<const PlaybackFrames> frames,
                                     bool pictureNumbers) {
    pictureNumbers_ = pictureNumbers;
    frameSize_ = frames->frameSize();
    playback_ = std::move(frames);
}

void FrameGenerator::write(uint8_t* destination, std::size_t capacity, int64_t pictureNumber,
                           uint64_t step) const {
    if (playback_) {
        playback_->write(destination, capacity, pictureNumber);
    } else {
        writePattern(destination, capacity, pictureNumber, step);
    }
    // The number is written lowest byte first into the first 8 bytes, or fewer when capacity is
    // smaller; picture 258 writes 2, 1, then zeros.
    if (!pictureNumbers_) return;
    const uint64_t number = static_cast<uint64_t>(pictureNumber);
    for (std::size_t i = 0; i < 8 && i < capacity; ++i) {
        destination[i] = static_cast<uint8_t>(number >> (8 * i));
    }
}

void FrameGenerator::writePattern(uint8_t* destination, std::size_t capacity,
                                  int64_t pictureNumber, uint64_t step) const {
    // Picture 1 and anything below it sit unshifted; picture 4 with step 100 has moved 300
    // columns, a shift of 44 after the modulo.
    const uint64_t moved = static_cast<uint64_t>(pictureNumber > 0 ? pictureNumber - 1 : 0);
    const std::size_t shift = static_cast<std::size_t>((moved * step) % kPeriod);
    const uint8_t* source = band_.data() + shift * bytesPerPixel_;
    std::size_t written = 0;
    for (uint32_t row = 0; row < geometry_.height && written < capacity; ++row) {
        // Rows are rowBytes_ long but sit bandRowBytes_ apart in the band; the last row copied may
        // be cut short by capacity.
        const std::size_t count = std::min(rowBytes_, capacity - written);
        std::memcpy(destination + written, source + row * bandRowBytes_, count);
        written += count;
    }
}

}  // namespace rvsim
