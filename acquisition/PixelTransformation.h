#pragma once

#include <memory>

#include "acquisition/Buffer.h"

// Copies a fetched image into host memory, possibly reordering its bytes on the way. The engine
// holds the selected one and calls it on the host's thread, after the image was made current and
// before the buffer goes back to the DMA port. The destination holds at least the buffer's size.
class PixelTransformation {
  public:
    virtual ~PixelTransformation() = default;

    // Throws std::runtime_error if the buffer no longer exists.
    void transform(unsigned char* destination, const std::weak_ptr<Buffer>& buffer);
    // The same for a buffer the caller holds: the engine's fetch.
    virtual void copy(unsigned char* destination, const Buffer& buffer) = 0;
};
