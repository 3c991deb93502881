#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/rvlib5/FrameGeometry.h"
#include "sim/rvlib5/LiveCounts.h"
#include "sim/rvlib5/PlaybackFrames.h"

namespace rvsim {

// Writes the frames of one acquisition: the simulator's test pattern, or the images the channel
// plays. The sensor image repeats every 256 columns, so one prepared band of width + 255 columns
// holds every horizontal position the pattern moves to; a frame is then one memcpy per row out
// of that band. Played images are decoded and converted beforehand (PlaybackFrames): a frame is
// one memcpy. The picture number goes into the first 8 bytes when asked. Made by one start of a
// DMA channel; prepare() runs when acquisition starts, write() on the acquisition thread.
class FrameGenerator {
  public:
    // Number of columns after which the sensor image repeats.
    static constexpr uint32_t kPeriod = 256;

    // Computes the band for this geometry (the generator's only allocation).
    void prepare(const FrameGeometry& geometry, bool pictureNumbers = true);
    // Plays these frames in place of the pattern.
    void preparePlayback(std::shared_ptr<const PlaybackFrames> frames, bool pictureNumbers);
    std::size_t frameSize() const { return frameSize_; }
    // Writes the frame of this picture number into destination, at most capacity bytes; the
    // pattern has moved step columns per picture since picture 1.
    void write(uint8_t* destination, std::size_t capacity, int64_t pictureNumber,
               uint64_t step) const;

    // The sensor image's components at sensor position (x, y), 8 bits each.
    static uint8_t gray(uint32_t x, uint32_t y);
    static uint8_t red(uint32_t x, uint32_t y);
    static uint8_t green(uint32_t x, uint32_t y);
    static uint8_t blue(uint32_t x, uint32_t y);

  private:
    void writePixel(uint8_t* pixel, uint32_t x, uint32_t y) const;
    void writePattern(uint8_t* destination, std::size_t capacity, int64_t pictureNumber,
                      uint64_t step) const;

    FrameGeometry geometry_;
    std::size_t bytesPerPixel_ = 1;
    std::size_t rowBytes_ = 0;
    std::size_t bandRowBytes_ = 0;
    std::size_t frameSize_ = 0;
    std::vector<uint8_t> band_;
    std::shared_ptr<const PlaybackFrames> playback_;
    bool pictureNumbers_ = true;
    // Every start of an acquisition makes one generator and hands it to its new acquisition
    // thread alone, which drops it when it ends: live generators are live acquisition threads.
    const LiveCounts::Token live_{LiveCounts::Kind::AcquisitionThread};
};

}  // namespace rvsim
