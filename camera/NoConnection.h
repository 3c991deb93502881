#pragma once

#include "camera/ConnectionStrategy.h"

// A port without camera: no camera to count or select.
class NoConnection : public ConnectionStrategy {
  public:
    std::uint64_t cameraCount() const override;
    // Always fails with AIKException "No camera connections.".
    std::shared_ptr<Camera> camera(std::uint64_t index) const override;
};
