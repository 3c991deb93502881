#pragma once

#include <cstdint>

// The geometry a buffer ring was made for: what every image of the ring is, whatever is written
// to the frame-grabber library after the ring was made. The host's image attributes describe it.
struct ImageGeometry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;  // the library's RV_FORMAT value
    // Offsets that could not be read when the ring was made are not reported.
    bool offsetsKnown = false;
    std::uint32_t xOffset = 0;
    std::uint32_t yOffset = 0;

    bool operator==(const ImageGeometry& other) const {
        return width == other.width && height == other.height && format == other.format &&
               offsetsKnown == other.offsetsKnown &&
               (!offsetsKnown || (xOffset == other.xOffset && yOffset == other.yOffset));
    }
    bool operator!=(const ImageGeometry& other) const { return !(*this == other); }
};
