#pragma once
// How the bytes of an image in host memory are laid out, from the pixel format code that
// GetImageAttributes reports (and, for the codes that leave it open, the frame-grabber format
// behind it): bytes per pixel, the picture number the test pattern writes into the first 8 bytes
// of every frame, and the picture as PNG.

#include <cstdint>
#include <optional>
#include <string>

#include "host/PngImage.h"

class PixelLayout {
  public:
    // The adapter's pixel format codes.
    static constexpr int kMono8 = 0;
    static constexpr int kBgra32 = 1;
    static constexpr int kRgbPlanar = 2;
    static constexpr int kBgr24 = 7;
    static constexpr int kMono16 = 9;
    static constexpr int kBgr48 = 11;
    static constexpr int kUnknown = -1;

    // The frame-grabber formats (its "PixelFormat" parameter) the codes come from.
    static constexpr int kGrabberRgb24 = 2;
    static constexpr int kGrabberRgb30 = 5;
    static constexpr int kGrabberRgb48 = 6;

    // `grabberFormat` (0 when unknown) settles the planar code, whose planes come from 3-byte or
    // 6-byte pixels, and the unknown code, which the frame-grabber format RGB30 reports.
    PixelLayout(int code, int grabberFormat);

    int code() const { return code_; }
    bool planar() const { return code_ == kRgbPlanar; }
    // 0 when the layout is unknown.
    unsigned bytesPerPixel() const { return bytesPerPixel_; }
    std::string name() const;
    // Bytes of one frame; 0 when the layout is unknown.
    std::uint64_t frameBytes(std::uint32_t width, std::uint32_t height) const;

    // The number in the first 8 bytes of the frame as the frame grabber wrote it (64-bit
    // little-endian), taken from the planes when the image was converted to planes.
    std::uint64_t pictureNumber(const std::uint8_t* image, std::uint32_t width,
                                std::uint32_t height) const;
    // The picture for PNG, or nothing when the layout is unknown.
    std::optional<PngImage> toPng(const std::uint8_t* image, std::uint32_t width,
                                  std::uint32_t height) const;

    // Host memory for one image of this size that no pixel format can overflow: the widest
    // pixel any format has, with room to spare.
    static std::uint64_t hostMemoryBytes(std::uint32_t width, std::uint32_t height);

  private:
    // The byte the frame grabber wrote at `offset` of its packed frame.
    std::uint8_t packedByte(const std::uint8_t* image, std::uint64_t frameSize,
                            std::uint64_t offset) const;

    int code_;
    int grabberFormat_;
    unsigned bytesPerPixel_ = 0;
};
