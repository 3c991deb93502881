#pragma once

#include <cstddef>
#include <string>

namespace rvsim {

// The pixel formats a DMA channel can deliver (RV_FORMAT values) and their memory layout.
class PixelFormat {
  public:
    static bool isKnown(int format);
    // Bytes one pixel takes in a buffer; the adapter sizes its buffers with the same table.
    static std::size_t bytesPerPixel(int format);
    // Format code for a description name ("Gray8", "Gray16", "RGB24", "RGBA32", "RGB30",
    // "RGB48"); -1 when unknown.
    static int fromName(const std::string& name);
};

}  // namespace rvsim
