/*
 * Finds and connects cameras on one port of a GigE board through the camera library, using the
 * board handle it was built with. detectCameras discovers, counts and fetches cameras and keeps
 * the first one that connects. connectCamera connects a camera that the caller still holds weakly.
 */
#include "camera/EnxCamPort.h"

#include <exception>
#include <stdexcept>

#include "camera/EnxCamera.h"
#include "camera/EnxError.h"
#include "camera/EnxLibrary.h"
#include "errors/AIKException.h"

namespace {
// Passed to discovery as its timeout in milliseconds.
constexpr std::int32_t kDiscoveryTimeoutMs = 200;
}  // namespace

EnxCamPort::EnxCamPort(std::uint32_t portIndex, EnxBoardHandle boardHandle)
    : CamPort(portIndex), boardHandle_(boardHandle) {}

std::vector<std::shared_ptr<Camera>> EnxCamPort::detectCameras() {
    std::vector<std::shared_ptr<Camera>> cameras;
    // Discovery covers every port of the board, not only this one, before the count for this port
    // is read.
    const std::int32_t discovered =
        camera::Enx_discoverCameras(boardHandle_, ENX_ALL_PORTS, kDiscoveryTimeoutMs);
    if (discovered != 0) camera::throwEnxError(discovered);
    const std::int32_t count = camera::Enx_getCameraCount(boardHandle_, portIndex());
    if (count < 0) camera::throwEnxDescribed("Enx_getCameraCount failed: ", count);
    // The loop stops at the first camera that connects. With three cameras, where number 0 fails
    // to connect and number 1 connects, number 2 is never fetched.
    for (std::int32_t number = 0; number < count && cameras.empty(); ++number) {
        try {
            EnxCameraHandle handle = nullptr;
            const std::int32_t status = camera::Enx_getCameraByIndex(
                boardHandle_, portIndex(), static_cast<std::uint32_t>(number), &handle);
            if (status != 0) camera::throwEnxDescribed("Enx_getCameraByIndex failed: ", status);
            // A camera that does not connect is released (and its handle freed) right here.
            auto found = std::make_shared<EnxCamera>(handle);
            found->connect();
            cameras.push_back(found);
        } catch (const std::exception&) {
            // This camera cannot be used; try the next one.
        }
    }
    // Empty when the count is zero or when no camera connected.
    return cameras;
}

std::shared_ptr<Camera> EnxCamPort::connectCamera(const std::weak_ptr<Camera>& camera) {
    std::shared_ptr<Camera> locked = camera.lock();
    if (!locked) throw AIKException("The camera to connect no longer exists.");
    locked->connect();
    return locked;
}
