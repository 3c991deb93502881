#include "camera/CamPort.h"

#include "camera/Camera.h"
#include "camera/ConnectedConnection.h"
#include "camera/NoConnection.h"
#include "errors/AIKException.h"

CamPort::CamPort(std::uint32_t portIndex)
    : portIndex_(portIndex), strategy_(std::make_shared<NoConnection>()) {}

CamPort::~CamPort() = default;

void CamPort::init() {}

void CamPort::startAcquisition() { connectedCamera()->startAcquisition(); }

void CamPort::stopAcquisition() { connectedCamera()->stopAcquisition(); }

void CamPort::setWidth(unsigned int width) { connectedCamera()->setWidth(static_cast<int>(width)); }

void CamPort::setHeight(unsigned int height) {
    connectedCamera()->setHeight(static_cast<int>(height));
}

void CamPort::setReserved1(unsigned int value) { connectedCamera()->setReserved1(value); }

void CamPort::setReserved2(unsigned int value) { connectedCamera()->setReserved2(value); }

void CamPort::detect() {
    // Releasing a connected camera's connection disconnects it before the port searches again;
    // a port whose search fails is left with no camera, which later evaluation can still ask.
    strategy_ = std::make_shared<NoConnection>();
    std::vector<std::shared_ptr<Camera>> cameras = detectCameras();
    if (!cameras.empty()) strategy_ = std::make_shared<ConnectedConnection>(cameras.front());
}

std::shared_ptr<Camera> CamPort::connectedCamera() const {
    auto connected = std::dynamic_pointer_cast<ConnectedConnection>(strategy_);
    if (!connected) throw AIKException("No camera is connected");
    return connected->camera(0);
}
