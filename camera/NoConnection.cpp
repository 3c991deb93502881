/*
 * Answers for a port without camera: it counts zero cameras and selecting any index fails.
 */
#include "camera/NoConnection.h"

#include "errors/AIKException.h"

std::uint64_t NoConnection::cameraCount() const { return 0; }

std::shared_ptr<Camera> NoConnection::camera(std::uint64_t) const {
    throw AIKException("No camera connections.");
}
