#pragma once

#include <vector>

#include "camera/ConnectionStrategy.h"

// A port with a list of detected, not necessarily connected, cameras.
class DetectedConnection : public ConnectionStrategy {
  public:
    explicit DetectedConnection(std::vector<std::shared_ptr<Camera>> cameras);

    std::uint64_t cameraCount() const override;
    // Fails with std::out_of_range "invalid vector<T> subscript" past the end of the list.
    std::shared_ptr<Camera> camera(std::uint64_t index) const override;

  private:
    std::vector<std::shared_ptr<Camera>> cameras_;
};
