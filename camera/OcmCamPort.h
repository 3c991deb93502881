#pragma once

#include "camera/CamPort.h"
#include "sim/include/vaxo_genicam.h"

// A camera port as the GenICam camera library numbers it (0, 1, ...). Made on every "Detect" by
// OcmCameraConnector with the connector's library handle, owned by its port table. Host's
// calling thread only.
class OcmCamPort : public CamPort {
  public:
    OcmCamPort(std::uint32_t portIndex, OcmLibraryHandle libraryHandle);

    // The port's one camera, connected; fails when the library has no usable camera for it.
    std::vector<std::shared_ptr<Camera>> detectCameras() override;

  private:
    OcmLibraryHandle libraryHandle_;
};
