#pragma once

#include "camera/CamPort.h"
#include "sim/include/enxlib.h"

// A camera port of a GigE board. Made by EnxCameraConnector::createPorts with the port index the
// applet process reports and the connector's board handle; owned by the connector's port table.
// Host's calling thread only.
class EnxCamPort : public CamPort {
  public:
    EnxCamPort(std::uint32_t portIndex, EnxBoardHandle boardHandle);

    // Discovers the board's cameras, then keeps the first camera of the port, in camera number
    // order, that can be fetched and connected. At most one camera; the others stay untouched.
    std::vector<std::shared_ptr<Camera>> detectCameras() override;
    // Connects the given camera and returns it.
    virtual std::shared_ptr<Camera> connectCamera(const std::weak_ptr<Camera>& camera);

    EnxBoardHandle boardHandle() const { return boardHandle_; }

  private:
    EnxBoardHandle boardHandle_;
};
