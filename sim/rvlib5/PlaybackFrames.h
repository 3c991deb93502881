#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/rvlib5/FrameGeometry.h"

namespace rvsim {

struct DecodedImage;

// The frames a DMA channel plays in place of its test pattern: every image of its "Images"
// setting decoded once, its window cut out and converted to the channel's pixel format, so that
// a frame is one memcpy. Made when acquisition starts; then read only (the acquisition thread
// writes frames from it).
class PlaybackFrames {
  public:
    // Largest decoded size a channel may hold, over all its frames: 1 GiB.
    static constexpr std::size_t kDefaultBound = std::size_t{1} << 30;
    // Separates the entries of an "Images" setting: '|' appears in no Windows file name.
    static constexpr char kSeparator = '|';

    // Reads and converts the images of `setting` (entries separated by kSeparator, each a file
    // or a folder whose PNG files are taken in file-name order) for the window and
    // format of `geometry`. Throws RvError with the reason: RVSIM_ERR_IMAGES_UNPLAYABLE for a
    // file missing or not an image, mixed sizes, an image smaller than the window;
    // RV_ERR_NOT_ENOUGH_MEMORY when the frames or one decoded image would exceed `bound` bytes.
    PlaybackFrames(const std::string& setting, const FrameGeometry& geometry, std::size_t bound);

    std::size_t count() const { return count_; }
    std::size_t frameSize() const { return frameSize_; }
    // The files played, in order.
    const std::vector<std::string>& files() const { return files_; }
    // Copies the frame of this picture number (image (n - 1) mod count) into destination, at
    // most capacity bytes.
    void write(uint8_t* destination, std::size_t capacity, int64_t pictureNumber) const;

    // The image files an "Images" setting names, in play order; throws RvError when an entry
    // names nothing or a folder holds no image.
    static std::vector<std::string> filesOf(const std::string& setting);

  private:
    void convert(const DecodedImage& image, uint8_t* frame) const;

    FrameGeometry geometry_;
    std::size_t frameSize_ = 0;
    std::size_t count_ = 0;
    std::vector<std::string> files_;
    std::vector<uint8_t> frames_;
};

}  // namespace rvsim
