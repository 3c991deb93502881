/*
 * Ties the camera library session of a GigE board to the connector's ports, configurator and
 * action commands. initialize binds the library, opens the board and builds the ports. detect runs
 * port detection in port order. close and the destructor drop the ports before they free the
 * board. updateState passes the connected camera and its port to the action commands, which are
 * enabled only while a camera is connected.
 */
#include "camera/EnxCameraConnector.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "camera/ConnectionStrategy.h"
#include "camera/EnxActionCommands.h"
#include "camera/EnxCamPort.h"
#include "camera/EnxCamera.h"
#include "camera/EnxCameraConfigurator.h"
#include "camera/EnxError.h"
#include "camera/EnxLibrary.h"
#include "errors/AIKException.h"
#include "rvlib/AppletProcess.h"
#include "rvlib/AppletWrapper.h"
#include "rvlib/BoardWrapper.h"

std::shared_ptr<EnxCameraConnector> EnxCameraConnector::create() {
    return std::make_shared<EnxCameraConnector>();
}

EnxCameraConnector::EnxCameraConnector() {
    // The action commands' features join the connector's own features, so the host sees them in
    // one list.
    setConfigurator(std::make_shared<EnxCameraConfigurator>());
    actionCommands_ = std::make_shared<EnxActionCommands>();
    features()->addFeatures(actionCommands_->features());
    evaluateState();
}

EnxCameraConnector::~EnxCameraConnector() {
    // The ports go first because their connections may hold the last references to the cameras,
    // and those cameras' destructors free camera handles before the board is freed.
    ports_.clear();
    if (boardHandle_ != nullptr) camera::Enx_freeBoard(boardHandle_);
    actionCommands_.reset();
}

void EnxCameraConnector::initialize() {
    // A second call on an open board does nothing.
    if (boardHandle_ != nullptr) return;
    std::string error;
    if (!camera::bindEnxLibrary(&error)) throw AIKException(error);
    std::shared_ptr<BoardWrapper> board = board_.lock();
    if (!board) throw AIKException("The board of this camera connector no longer exists.");
    EnxBoardHandle opened = nullptr;
    // The board index comes from the board wrapper, with flags 0. A failed open throws before the
    // handle is stored, so the connector stays closed.
    const std::int32_t status = camera::Enx_initBoard(board->boardIndex(), 0, &opened);
    if (status != 0) camera::throwEnxError(status);
    // Stored before createPorts, so releaseBoard frees this board if creating the ports throws.
    boardHandle_ = opened;
    resetSelection();
    setInitialized(true);
    actionCommands_->setBoardHandle(boardHandle_);
    try {
        createPorts(boardHandle_);
    } catch (...) {
        // Without its ports the connector cannot be used, and a later initialise would do
        // nothing: close the board again, so that initialise can be tried anew.
        releaseBoard();
        throw;
    }
    evaluateState();
}

void EnxCameraConnector::close() {
    // Closing twice throws instead of freeing a null board.
    if (boardHandle_ == nullptr) throw AIKException("Enx camera connector is not initialized");
    releaseBoard();
    evaluateState();
}

void EnxCameraConnector::releaseBoard() {
    ports_.clear();
    camera::Enx_freeBoard(boardHandle_);
    boardHandle_ = nullptr;
    // Clears the board handle that the action commands send with, so they no longer hold the freed
    // one.
    actionCommands_->setBoardHandle(nullptr);
    setInitialized(false);
}

void EnxCameraConnector::detect() {
    // The ports that exist, in camera port index order: their indices need not be 0 to n-1 (a
    // port whose index query failed is missing), and a failure ends the search at a known port.
    std::vector<std::pair<std::int32_t, std::shared_ptr<CamPort>>> ordered(ports_.begin(),
                                                                           ports_.end());
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
    for (const auto& entry : ordered) entry.second->detect();
    evaluateState();
}

void EnxCameraConnector::createPorts(EnxBoardHandle boardHandle) {
    std::shared_ptr<AppletWrapper> applet = applet_.lock();
    if (!applet) throw AIKException("No applet is loaded!");
    // The ports are rebuilt from nothing on each call, and a failure for one port drops only that
    // port.
    ports_.clear();
    for (const std::shared_ptr<AppletProcess>& process : applet->processes()) {
        const std::int32_t portCount = process->camPortCount();
        std::vector<std::shared_ptr<EnxCamPort>> made;
        for (std::int32_t i = 0; i < portCount; ++i) {
            try {
                const std::int32_t portIndex = process->camIndex(i);
                auto port = std::make_shared<EnxCamPort>(static_cast<std::uint32_t>(portIndex),
                                                         boardHandle);
                port->init();
                made.push_back(port);
            } catch (const std::exception&) {
                // This camera port cannot be used; the others still can.
            }
        }
        // Keyed by port index, so a later process that reports the same index replaces the earlier
        // port.
        for (const auto& port : made) ports_[static_cast<std::int32_t>(port->portIndex())] = port;
    }
    // Counts the filed ports: two processes with two ports each, where one port fails, give 3.
    portCount_->value = ports_.size();
    evaluateState();
}

void EnxCameraConnector::updateState(std::uint32_t state) {
    // Disabled and detached first, so every state other than CameraConnected leaves the action
    // commands off with no camera target.
    actionCommands_->disable();
    actionCommands_->setCameraHandle(nullptr);
    CameraConnector::updateState(state);
    if (state != CameraConnected) return;
    actionCommands_->enable();
    actionCommands_->setPortIndex(static_cast<std::uint32_t>(portIndex_->value));
    // The first camera of the selected port's strategy. A camera of another kind casts to null and
    // leaves the action commands without a camera.
    auto connected = std::dynamic_pointer_cast<EnxCamera>(selectedPort()->strategy()->camera(0));
    if (connected) actionCommands_->setCamera(connected);
}
