#include "camera/ConnectedConnection.h"

#include <exception>
#include <utility>

#include "camera/Camera.h"
#include "errors/AIKException.h"

ConnectedConnection::ConnectedConnection(std::shared_ptr<Camera> camera)
    : camera_(std::move(camera)) {}

ConnectedConnection::~ConnectedConnection() {
    if (!camera_) return;
    try {
        camera_->disconnect();
    } catch (const std::exception&) {
        // Nothing to report to: the camera is released right after, which frees it.
    }
}

std::uint64_t ConnectedConnection::cameraCount() const { return 1; }

std::shared_ptr<Camera> ConnectedConnection::camera(std::uint64_t index) const {
    if (index != 0) throw AIKException("Invalid camera index.");
    return camera_;
}
