#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class ConnectionStrategy;

// One camera port of a board: its index and how it holds the cameras found on it. Made and
// owned by the board's camera connector (its port table); the kind-specific port adds the
// library handle it discovers with. Called on the host's calling thread only; no lock.
class CamPort {
  public:
    explicit CamPort(std::uint32_t portIndex);
    virtual ~CamPort();
    CamPort(const CamPort&) = delete;
    CamPort& operator=(const CamPort&) = delete;

    // Called once right after the port is made.
    virtual void init();
    // These reach the connected camera; without one they fail with "No camera is connected".
    virtual void startAcquisition();
    virtual void stopAcquisition();
    virtual void setWidth(unsigned int width);
    virtual void setHeight(unsigned int height);
    virtual void setReserved1(unsigned int value);
    virtual void setReserved2(unsigned int value);
    // Finds cameras on the port and connects the one it keeps.
    virtual std::vector<std::shared_ptr<Camera>> detectCameras() = 0;

    // Drops the current connection (disconnecting its camera), then detects anew: the first
    // camera found becomes the connected one. When detection fails the port keeps no camera.
    void detect();

    std::uint32_t portIndex() const { return portIndex_; }
    std::shared_ptr<ConnectionStrategy> strategy() const { return strategy_; }

  private:
    std::shared_ptr<Camera> connectedCamera() const;

    std::uint32_t portIndex_;
    std::shared_ptr<ConnectionStrategy> strategy_;
};
