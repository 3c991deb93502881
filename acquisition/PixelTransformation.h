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
    virtual void transform(unsigned char* destination, std::weak_ptr<Buffer> buffer) = 0;

  protected:
    // The live buffer behind a weak pointer, or std::runtime_error.
    static std::shared_ptr<Buffer> lockBuffer(const std::weak_ptr<Buffer>& buffer);
};
