/*
 * Opens the GenICam library on the loaded applet's grabber, rebuilds the port table on every
 * detection, and closes the library again. The library handle is set only after a successful open
 * and cleared on close. Detect and close both refuse to run without it.
 */
#include "camera/OcmCameraConnector.h"

#include <exception>
#include <string>

#include "camera/OcmCamPort.h"
#include "camera/OcmCameraConfigurator.h"
#include "camera/OcmError.h"
#include "camera/OcmLibrary.h"
#include "errors/AIKException.h"
#include "logging/LogRecord.h"
#include "rvlib/AppletWrapper.h"

namespace {
constexpr std::uint32_t kWarning = 4;
// Discovery limits handed to Ocm_discover: at most this many cameras, waiting at most 5000 ms.
constexpr std::int32_t kMaxCameras = 255;
constexpr std::int32_t kDiscoveryTimeoutMs = 5000;
}  // namespace

std::shared_ptr<OcmCameraConnector> OcmCameraConnector::create() {
    return std::make_shared<OcmCameraConnector>();
}

OcmCameraConnector::OcmCameraConnector() {
    setConfigurator(std::make_shared<OcmCameraConfigurator>());
    evaluateState();
}

OcmCameraConnector::~OcmCameraConnector() {
    // Ports are dropped first because their cameras hold handles that come from the library handle
    // closed next.
    ports_.clear();
    if (libraryHandle_ != nullptr) camera::Ocm_close(libraryHandle_);
}

void OcmCameraConnector::initialize() {
    // A second initialize on an open library does nothing.
    if (libraryHandle_ != nullptr) return;
    std::string error;
    if (!camera::bindOcmLibrary(&error)) throw AIKException(error);
    std::shared_ptr<AppletWrapper> applet = applet_.lock();
    if (!applet) throw AIKException("No applet is loaded!");
    OcmLibraryHandle opened = nullptr;
    const std::int32_t status = camera::Ocm_open(applet->handle(), 0, &opened);
    if (status != 0) camera::throwOcmError(status);
    // Kept only after a successful open, so a failed open leaves the connector uninitialized.
    libraryHandle_ = opened;
    resetSelection();
    setInitialized(true);
    evaluateState();
}

void OcmCameraConnector::close() {
    if (libraryHandle_ == nullptr) throw AIKException("Camera connector is not initialized");
    ports_.clear();
    camera::Ocm_close(libraryHandle_);
    libraryHandle_ = nullptr;
    setInitialized(false);
    evaluateState();
}

void OcmCameraConnector::detect() {
    if (libraryHandle_ == nullptr) throw AIKException("Camera connector is not initialized.");
    if (!ports_.empty()) ports_.clear();
    rebuildPorts();
    evaluateState();
}

void OcmCameraConnector::rebuildPorts() {
    const std::int32_t discovered =
        camera::Ocm_discover(libraryHandle_, kMaxCameras, kDiscoveryTimeoutMs, 0);
    // A failed discovery throws with the port table already cleared by detect.
    if (discovered != 0) camera::throwOcmError(discovered);
    const std::int32_t portCount = camera::Ocm_getPortCount(libraryHandle_);
    // A negative count is the library's failure, not a board without ports.
    if (portCount < 0) camera::throwOcmError(portCount);
    for (std::int32_t i = 0; i < portCount; ++i) {
        try {
            auto port = std::make_shared<OcmCamPort>(static_cast<std::uint32_t>(i), libraryHandle_);
            port->init();
            port->detect();
            // Only a port whose init and detect both returned is filed, under its library index.
            ports_[i] = port;
        } catch (const std::exception& failure) {
            VAXO_LOG_SHORT(logger(), kWarning,
                           "Cannot detect cameras on port " << i << ": " << failure.what());
        } catch (...) {
            // Not a failure this connector can describe; the port is left out all the same.
        }
    }
    // Counts the ports kept: with 3 reported ports and port 1 failing, this is 2.
    portCount_->value = ports_.size();
}
