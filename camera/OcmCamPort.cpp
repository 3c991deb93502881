/*
 * Turns one library port into its one camera: fetches the handle, checks its description record,
 * connects it and returns it wrapped in an OcmCamera.
 */
#include "camera/OcmCamPort.h"

#include "camera/OcmCamera.h"
#include "camera/OcmError.h"
#include "camera/OcmLibrary.h"
#include "errors/AIKException.h"

OcmCamPort::OcmCamPort(std::uint32_t portIndex, OcmLibraryHandle libraryHandle)
    : CamPort(portIndex), libraryHandle_(libraryHandle) {}

std::vector<std::shared_ptr<Camera>> OcmCamPort::detectCameras() {
    OcmCameraHandle handle = nullptr;
    const std::int32_t fetched = camera::Ocm_getCamera(libraryHandle_, portIndex(), &handle);
    if (fetched != 0) camera::throwOcmError(fetched);
    const OcmCameraInfo* info = camera::Ocm_getCameraInfo(handle);
    // A record without id or name counts as no usable camera, and the camera is then not
    // connected.
    if (info == nullptr || info->id == nullptr || info->name == nullptr) {
        throw AIKException("Cam info is not defined");
    }
    const std::int32_t connected = camera::Ocm_connectCamera(handle);
    if (connected != 0) camera::throwOcmError(connected);
    return {std::make_shared<OcmCamera>(handle)};
}
