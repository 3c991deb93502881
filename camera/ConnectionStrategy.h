#pragma once

#include <cstdint>
#include <memory>

class Camera;

// How a camera port holds the cameras it found: none, one connected camera, or a detected list.
// Owned by its CamPort; replaced as a whole on every detection.
class ConnectionStrategy {
  public:
    ConnectionStrategy() = default;
    virtual ~ConnectionStrategy();
    ConnectionStrategy(const ConnectionStrategy&) = delete;
    ConnectionStrategy& operator=(const ConnectionStrategy&) = delete;

    virtual std::uint64_t cameraCount() const = 0;
    virtual std::shared_ptr<Camera> camera(std::uint64_t index) const = 0;
};
