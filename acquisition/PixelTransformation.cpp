/*
 * Locks the weak buffer for the whole copy and hands the live buffer to the subclass's copy.
 */
#include "acquisition/PixelTransformation.h"

#include <stdexcept>

void PixelTransformation::transform(unsigned char* destination,
                                    const std::weak_ptr<Buffer>& buffer) {
    const std::shared_ptr<Buffer> live = buffer.lock();
    if (!live) {
        throw std::runtime_error("The image buffer no longer exists.");
    }
    copy(destination, *live);
}
