#include "acquisition/PixelTransformation.h"

#include <stdexcept>

std::shared_ptr<Buffer> PixelTransformation::lockBuffer(const std::weak_ptr<Buffer>& buffer) {
    std::shared_ptr<Buffer> live = buffer.lock();
    if (!live) {
        throw std::runtime_error("The image buffer no longer exists.");
    }
    return live;
}
