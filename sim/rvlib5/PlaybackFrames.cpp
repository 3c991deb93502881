/*
 * Builds the frames a DMA channel plays from image files. filesOf expands the setting into ordered
 * file paths. The constructor then reads, probes, size-checks and decodes each file, converting
 * its window into one contiguous buffer. write copies the frame for a picture number out of that
 * buffer. All validation happens in the constructor, which throws RvError on the first problem. A
 * finished object therefore holds at least one complete frame, which write's modulo relies on.
 */
#include "sim/rvlib5/PlaybackFrames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "sim/rvlib5/ImageDecoder.h"
#include "sim/rvlib5/PixelFormat.h"
#include "sim/rvlib5/RvError.h"
#include "sim/rvlib5/SystemServices.h"

namespace rvsim {

namespace {

bool isPngName(const std::string& name) {
    // The extension check ignores case, so "a.PNG" counts as PNG, while a name without a dot such
    // as "png" does not.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png";
}

std::string sizeText(uint32_t width, uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

[[noreturn]] void unplayable(const std::string& reason) {
    throw RvError(RVSIM_ERR_IMAGES_UNPLAYABLE, reason);
}

// Gray from colour: the luma of ITU-R BT.601 (0.299 red, 0.587 green, 0.114 blue), rounded.
uint16_t luma(uint32_t red, uint32_t green, uint32_t blue) {
    // The three weights sum to 65536, and adding 32768 rounds to nearest. For 16-bit inputs the
    // sum stays below 2^32, so white (65535 in each channel) comes out as 65535.
    return static_cast<uint16_t>((19595 * red + 38470 * green + 7471 * blue + 32768) >> 16);
}

}  // namespace

std::vector<std::string> PlaybackFrames::filesOf(const std::string& setting) {
    std::vector<std::string> files;
    std::size_t begin = 0;
    // Using <= means that an empty setting, a trailing separator or a doubled separator yields an
    // empty entry that throws. For example, "a|" gives "a" and then "".
    while (begin <= setting.size()) {
        std::size_t end = setting.find(kSeparator, begin);
        if (end == std::string::npos) end = setting.size();
        const std::string entry = setting.substr(begin, end - begin);
        begin = end + 1;
        if (entry.empty()) unplayable("an empty entry in the images setting \"" + setting + "\"");
        std::vector<std::string> names;
        // Anything that is not a folder is taken as a file path unchecked; the constructor reports
        // a missing file when it tries to read it.
        if (!SystemServices::folderFiles(entry, names)) {
            files.push_back(entry);  // a file; read (or found missing) when it is decoded
            continue;
        }
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name) { return !isPngName(name); }),
                    names.end());
        if (names.empty()) unplayable("folder " + entry + " holds no PNG file");
        // Names sort by character code, so "10.png" plays before "2.png".
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            files.push_back(SystemServices::pathInFolder(entry, name));
        }
    }
    return files;
}

PlaybackFrames::PlaybackFrames(const std::string& setting, const FrameGeometry& geometry,
                               std::size_t bound)
    : geometry_(geometry),
      frameSize_(std::size_t{geometry.width} * geometry.height *
                 PixelFormat::bytesPerPixel(geometry.format)),
      files_(filesOf(setting)) {
    count_ = files_.size();
    // Dividing the bound avoids overflow in count_ × frameSize_. With a 1 GiB bound and a 1024 ×
    // 1024 Gray8 window (1 MiB per frame), at most 1024 files are accepted. A zero-sized window is
    // rejected too.
    if (frameSize_ == 0 || count_ > bound / frameSize_) {
        throw RvError(RV_ERR_NOT_ENOUGH_MEMORY,
                      std::to_string(count_) + " frames of " + std::to_string(frameSize_) +
                          " bytes exceed the bound of " + std::to_string(bound) + " bytes");
    }
    frames_.resize(count_ * frameSize_);
    ImageDecoder::Header first;
    for (std::size_t k = 0; k < count_; ++k) {
        const std::string& file = files_[k];
        std::string content;
        if (!SystemServices::readFile(file, content)) unplayable(file + ": cannot be read");
        ImageDecoder::Header header;
        std::string reason;
        if (!ImageDecoder::probe(content, header, reason)) unplayable(file + ": " + reason);
        // The first image's size is the reference that every later image must match.
        if (k == 0) {
            first = header;
        } else if (header.width != first.width || header.height != first.height) {
            unplayable(file + " is " + sizeText(header.width, header.height) + ", " + files_[0] +
                       " is " + sizeText(first.width, first.height) +
                       ": the images must be of one size");
        }
        // The sums are computed in 64 bits, so an offset plus a width cannot wrap around in 32
        // bits and pass the check.
        if (uint64_t{geometry.xOffset} + geometry.width > header.width ||
            uint64_t{geometry.yOffset} + geometry.height > header.height) {
            unplayable(file + " is " + sizeText(header.width, header.height) +
                       ", smaller than the window of " + sizeText(geometry.width, geometry.height) +
                       " at (" + std::to_string(geometry.xOffset) + ", " +
                       std::to_string(geometry.yOffset) + ")");
        }
        // Decoded samples are 16 bits per channel, so a 4000 × 3000 RGBA image needs 96,000,000
        // bytes. The check runs before decode, so an oversized image is never decoded.
        const uint64_t decodedBytes = uint64_t{header.width} * header.height *
                                      static_cast<uint64_t>(header.channels) * sizeof(uint16_t);
        if (decodedBytes > bound) {
            throw RvError(RV_ERR_NOT_ENOUGH_MEMORY,
                          file + " decodes to " + std::to_string(decodedBytes) +
                              " bytes, beyond the bound of " + std::to_string(bound) + " bytes");
        }
        DecodedImage image;
        if (!ImageDecoder::decode(content, image, reason)) unplayable(file + ": " + reason);
        // Frame k starts at k × frameSize_ in the shared buffer.
        convert(image, frames_.data() + k * frameSize_);
    }
}

// The window of the image in the channel's format; see "Playing images" in docs/simulator.md.
void PlaybackFrames::convert(const DecodedImage& image, uint8_t* frame) const {
    const std::size_t bytesPerPixel = PixelFormat::bytesPerPixel(geometry_.format);
    // One channel is gray, two are gray plus alpha, three are RGB, and four are RGBA; alpha is
    // always the last channel.
    const bool colour = image.channels >= 3;
    const bool hasAlpha = image.channels == 2 || image.channels == 4;
    // 8-bit samples are widened by 257, so 255 becomes 65535; 16-bit samples pass through
    // unchanged.
    auto wide = [&image](uint16_t sample) {
        return image.bitDepth == 16 ? sample : PixelFormat::widen(static_cast<uint8_t>(sample));
    };
    uint8_t* out = frame;
    for (uint32_t y = 0; y < geometry_.height; ++y) {
        const std::size_t row = std::size_t{geometry_.yOffset} + y;
        // Samples are interleaved row by row, and this points at the window's first pixel in the
        // current row.
        const uint16_t* in =
            image.samples.data() + (row * image.width + geometry_.xOffset) * image.channels;
        for (uint32_t x = 0; x < geometry_.width; ++x, in += image.channels, out += bytesPerPixel) {
            PixelFormat::Components c;
            if (colour) {
                c.red = wide(in[0]);
                c.green = wide(in[1]);
                c.blue = wide(in[2]);
                // Gray formats take the luma of a colour source.
                c.gray = luma(c.red, c.green, c.blue);
            } else {
                c.gray = wide(in[0]);
                // A gray source copies its value into all three colour components.
                c.red = c.green = c.blue = c.gray;
            }
            if (hasAlpha) c.alpha = wide(in[image.channels - 1]);
            PixelFormat::store(geometry_.format, c, out);
        }
    }
}

void PlaybackFrames::write(uint8_t* destination, std::size_t capacity,
                           int64_t pictureNumber) const {
    // Picture numbers count from 1, and 0 or negative numbers play the first image. With three
    // images, pictures 1, 2, 3 and 4 play images 0, 1, 2 and 0.
    const uint64_t index = static_cast<uint64_t>(pictureNumber > 0 ? pictureNumber - 1 : 0) % count_;
    // A smaller capacity truncates the frame, and bytes beyond frameSize_ in a larger destination
    // are left untouched.
    std::memcpy(destination, frames_.data() + index * frameSize_, std::min(capacity, frameSize_));
}

}  // namespace rvsim
