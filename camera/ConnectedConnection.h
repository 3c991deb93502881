#pragma once

#include "camera/ConnectionStrategy.h"

// A port with one connected camera. Releasing the connection disconnects the camera, so a port
// that detects again, or is dropped, never leaves its camera connected.
class ConnectedConnection : public ConnectionStrategy {
  public:
    explicit ConnectedConnection(std::shared_ptr<Camera> camera);
    // Disconnects the camera; a failing disconnect is swallowed, since the release goes on.
    ~ConnectedConnection() override;

    std::uint64_t cameraCount() const override;
    // Index 0 is the camera; any other fails with AIKException "Invalid camera index.".
    std::shared_ptr<Camera> camera(std::uint64_t index) const override;

  private:
    std::shared_ptr<Camera> camera_;
};
