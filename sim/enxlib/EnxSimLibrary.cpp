/*
 * Keeps the enxlib simulation's board and camera handles on top of the shared SimCameraLibrary
 * state. A board record is opened once per board index. It holds a discovered flag per port and
 * the camera records fetched through it, keyed by port and camera number. fetchCamera goes through
 * cameraCount, so a port must be discovered before its cameras can be fetched. freeBoard and reset
 * tear records down before the shared state drops the rest, and describe gives a text for each
 * status code.
 */
#include "sim/enxlib/EnxSimLibrary.h"

#include <cstring>
#include <memory>

namespace enxsim {

namespace {

// The names the call log is built with, including Enx_getErrorDescription, which the controls
// exempt from failure injection.
std::vector<std::string> operationNames() {
    return {"Enx_initBoard",           "Enx_freeBoard",           "Enx_discoverCameras",
            "Enx_getCameraCount",      "Enx_getCameraInfo",       "Enx_freeCamera",
            "Enx_connectCamera",       "Enx_disconnectCamera",    "Enx_setIntegerValue",
            "Enx_getIntegerValue",     "Enx_setBooleanValue",     "Enx_getBooleanValue",
            "Enx_setFloatValue",       "Enx_getFloatValue",       "Enx_setStringValue",
            "Enx_getStringValue",      "Enx_setEnumerationValue", "Enx_getEnumerationValue",
            "Enx_executeCommand",      "Enx_startAcquisition",    "Enx_stopAcquisition",
            "Enx_getErrorDescription", "Enx_writeCameraValue",    "Enx_getCameraByIndex",
            "Enx_sendActionCommand"};
}

}  // namespace

EnxSimLibrary& EnxSimLibrary::instance() {
    // Never destroyed: exports may run while the process exits.
    static EnxSimLibrary* library = new EnxSimLibrary();
    return *library;
}

EnxSimLibrary::EnxSimLibrary() : SimCameraLibrary(operationNames(), kStatuses) {}

std::int32_t EnxSimLibrary::openBoard(std::int32_t boardIndex, EnxBoardHandle* handle) {
    if (handle == nullptr) return ENX_ERR_INVALID_ARGUMENT;
    // With no board open, the boards file is read again, so the next open sees the file's current
    // content.
    if (boards_.empty()) reloadMachine();
    if (boardIndex < 0) return ENX_ERR_INVALID_BOARD;
    camsim::BoardCameras* cameras = machine().board(static_cast<unsigned>(boardIndex));
    if (cameras == nullptr) return ENX_ERR_INVALID_BOARD;
    // A board index can be open through only one handle at a time; a second open fails with
    // ENX_ERR_BOARD_OPEN_FAILED.
    for (const EnxBoardRecord* open : boards_) {
        if (open->boardIndex == static_cast<unsigned>(boardIndex)) {
            return ENX_ERR_BOARD_OPEN_FAILED;
        }
    }
    auto record = std::make_unique<EnxBoardRecord>();
    record->boardIndex = static_cast<unsigned>(boardIndex);
    // One discovered flag per port of the board, all false until discover marks them.
    record->discovered.assign(cameras->ports.size(), false);
    // The unique_ptr owns the record until it is in boards_; after release, freeBoard or reset
    // deletes it.
    boards_.insert(record.get());
    *handle = record.release();
    return ENX_OK;
}

std::int32_t EnxSimLibrary::freeBoard(EnxBoardHandle handle) {
    EnxBoardRecord* record = board(handle);
    if (record == nullptr) return ENX_ERR_INVALID_HANDLE;
    while (!record->cameras.empty()) releaseCamera(record->cameras.begin()->second);
    boards_.erase(record);
    delete record;
    return ENX_OK;
}

EnxBoardRecord* EnxSimLibrary::board(EnxBoardHandle handle) {
    // Liveness is set membership, with no dereference, so a freed or foreign pointer simply gives
    // null.
    return boards_.count(handle) != 0 ? handle : nullptr;
}

std::int32_t EnxSimLibrary::discover(EnxBoardRecord& board, std::int32_t port) {
    // The index is not checked again here, because openBoard verified it and the machine is
    // reloaded only while no board is open.
    camsim::BoardCameras& cameras = *machine().board(board.boardIndex);
    const std::size_t portCount = cameras.ports.size();
    // ENX_ALL_PORTS selects every port; any other value must be a port index of the board.
    if (port != ENX_ALL_PORTS && (port < 0 || static_cast<std::size_t>(port) >= portCount)) {
        return ENX_ERR_INVALID_PORT;
    }
    const std::size_t first = port == ENX_ALL_PORTS ? 0 : static_cast<std::size_t>(port);
    const std::size_t end = port == ENX_ALL_PORTS ? portCount : first + 1;
    // All selected ports are checked before any flag is set. For example, with three ports and
    // port 1 set to fail, discovering all ports fails and ports 0 and 2 stay undiscovered.
    for (std::size_t index = first; index < end; ++index) {
        if (cameras.portFaults[index] == camsim::PortFault::DiscoveryFails) {
            return ENX_ERR_DISCOVERY_FAILED;
        }
    }
    for (std::size_t index = first; index < end; ++index) board.discovered[index] = true;
    return ENX_OK;
}

std::int32_t EnxSimLibrary::cameraCount(EnxBoardRecord& board, std::uint32_t port) {
    camsim::BoardCameras& cameras = *machine().board(board.boardIndex);
    if (port >= cameras.ports.size()) return ENX_ERR_INVALID_PORT;
    // The fault is checked before the discovered flag, so such a port fails the same way before
    // and after discovery.
    if (cameras.portFaults[port] == camsim::PortFault::NegativeCount) {
        return ENX_ERR_DISCOVERY_FAILED;
    }
    if (!board.discovered[port]) return ENX_ERR_NOT_DISCOVERED;
    return static_cast<std::int32_t>(cameras.ports[port].size());
}

std::int32_t EnxSimLibrary::fetchCamera(EnxBoardRecord& board, std::uint32_t port,
                                        std::uint32_t number, EnxCameraHandle* handle) {
    if (handle == nullptr) return ENX_ERR_INVALID_ARGUMENT;
    const std::int32_t count = cameraCount(board, port);
    // Negative statuses pass through unchanged; with 3 cameras, number 3 gives
    // ENX_ERR_CAMERA_NOT_FOUND.
    if (count < 0) return count;
    if (number >= static_cast<std::uint32_t>(count)) return ENX_ERR_CAMERA_NOT_FOUND;
    camsim::SimCamera* camera = machine().camera(board.boardIndex, port, number);
    if (camera->fault == camsim::CameraFault::CannotFetch) return ENX_ERR_CAMERA_NOT_FOUND;
    const auto key = std::make_pair(port, number);
    const auto found = board.cameras.find(key);
    // Fetching the same port and number again returns the handle already handed out rather than a
    // second record.
    if (found != board.cameras.end()) {
        *handle = found->second;
        return ENX_OK;
    }
    auto record = std::make_unique<EnxCameraRecord>();
    record->board = &board;
    record->port = port;
    record->number = number;
    record->camera = camera;
    record->info.version = 1;
    record->info.portIndex = port;
    // Board, port and number fill separate bytes: board 1, port 2, number 3 gives
    // 0x00305300010203.
    record->info.macAddress = 0x00305300000000ull | (std::uint64_t{board.boardIndex} << 16) |
                              (std::uint64_t{port} << 8) | number;
    // Port 2, number 3 gives 0xA9FE020D, since number + 10 is 13.
    record->info.ipAddress = 0xA9FE0000u | (port << 8) | (number + 10);
    // Names longer than the field minus one byte are cut short.
    std::strncpy(record->info.name, camera->name().c_str(), sizeof record->info.name - 1);
    std::strncpy(record->info.serialNumber, camera->serialNumber().c_str(),
                 sizeof record->info.serialNumber - 1);
    // Registered in the board's map and in the live set before the handle is handed out, so
    // freeBoard and reset can find it.
    board.cameras[key] = record.get();
    addCamera(record.get());
    *handle = record.release();
    return ENX_OK;
}

void EnxSimLibrary::releaseCamera(EnxCameraRecord* record) {
    // The entry is erased while the record still exists, since its key is read from the record
    // that forgetCamera then deletes.
    record->board->cameras.erase(std::make_pair(record->port, record->number));
    forgetCamera(record);
}

void EnxSimLibrary::reset() {
    // Boards are deleted here; forgetAll then deletes every camera record, the machine and the
    // call log, so cameras are not released one by one.
    for (EnxBoardRecord* record : boards_) delete record;
    boards_.clear();
    forgetAll();
}

const char* describe(std::int32_t status) {
    switch (status) {
        case ENX_OK:
            return "Success.";
        case ENX_ERR_INVALID_ARGUMENT:
            return "An argument is null or has a value the operation cannot take.";
        case ENX_ERR_INVALID_BOARD:
            return "There is no board with this index.";
        case ENX_ERR_BOARD_OPEN_FAILED:
            return "The board cannot be opened.";
        case ENX_ERR_INVALID_HANDLE:
            return "The handle is not a live board or camera handle.";
        case ENX_ERR_INVALID_PORT:
            return "The board has no camera port with this index.";
        case ENX_ERR_DISCOVERY_FAILED:
            return "Camera discovery failed on the camera port.";
        case ENX_ERR_CAMERA_NOT_FOUND:
            return "The camera cannot be found.";
        case ENX_ERR_CONNECT_FAILED:
            return "The camera refused the connection.";
        case ENX_ERR_NOT_CONNECTED:
            return "The camera is not connected.";
        case ENX_ERR_ALREADY_CONNECTED:
            return "The camera is already connected.";
        case ENX_ERR_UNKNOWN_PARAMETER:
            return "The camera has no parameter of this name.";
        case ENX_ERR_WRONG_TYPE:
            return "The parameter is of another type.";
        case ENX_ERR_OUT_OF_RANGE:
            return "The value is out of the parameter's range.";
        case ENX_ERR_INVALID_ENTRY:
            return "The enumeration has no entry of this name.";
        case ENX_ERR_ACCESS_DENIED:
            return "The parameter cannot be written now.";
        case ENX_ERR_ACQUISITION_STATE:
            return "The camera's acquisition is already in that state.";
        case ENX_ERR_NOT_ENOUGH_MEMORY:
            return "Not enough memory.";
        case ENX_ERR_INTERNAL:
            return "Internal error of the camera library.";
        case ENX_ERR_NOT_DISCOVERED:
            return "No discovery has searched this camera port yet.";
        default:
            // Any non-negative value not listed, such as a camera count, is reported as not being
            // an error.
            return status >= 0 ? "Not an error: a count or value." : "Unknown error code.";
    }
}

}  // namespace enxsim
