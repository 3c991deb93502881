#pragma once

#include <memory>

#include "camera/CameraConnector.h"
#include "sim/include/vaxo_genicam.h"

// The camera connector of boards whose cameras the GenICam camera library reaches: opens the
// library on the applet's grabber, and on every "Detect" discovers anew and rebuilds its ports
// from the port count the library reports, keeping only ports with a connected camera.
//
// Shared by every video channel of the board and, like its base, without a lock: the host calls
// the features of one board from one thread at a time.
class OcmCameraConnector : public CameraConnector {
  public:
    static std::shared_ptr<OcmCameraConnector> create();
    OcmCameraConnector();
    // Drops the ports, then closes the library handle.
    ~OcmCameraConnector() override;

    void detect() override;
    void initialize() override;
    void close() override;

    OcmLibraryHandle libraryHandle() const { return libraryHandle_; }

  private:
    // Discovers and files every port whose camera can be fetched, described and connected.
    void rebuildPorts();

    OcmLibraryHandle libraryHandle_ = nullptr;
};
