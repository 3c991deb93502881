#pragma once

#include <cstdint>

namespace rvsim {

// Region and pixel format that a DMA channel delivers: a window of the channel's sensor image.
struct FrameGeometry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t xOffset = 0;
    uint32_t yOffset = 0;
    int format = 0;
};

}  // namespace rvsim
