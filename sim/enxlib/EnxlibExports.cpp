// The enxlib operations, exported by ordinal (OrdinalExport.h). Each body runs inside
// EnxExportGuard::run; the parameter accesses are those both camera libraries share.

#include <cstdint>
#include <string>

#include "sim/cameras/CameraParameterExports.h"
#include "sim/cameras/OrdinalExport.h"
#include "sim/enxlib/EnxExportGuard.h"
#include "sim/include/enxlib.h"

using camsim::Access;
using camsim::CameraParameter;
using camsim::SimCamera;
using enxsim::EnxExportGuard;
using enxsim::EnxSimLibrary;

// Each literal number equals the ENX_ORDINAL_* constant given with it, so the two must be changed
// together. Ordinals 5 to 7, 12, 24, 28 to 37, 39 to 43 and 45 to 48 have no export here.
CAMSIM_ORDINAL_EXPORT(Enx_initBoard, 1, ENX_ORDINAL_INIT_BOARD);
CAMSIM_ORDINAL_EXPORT(Enx_freeBoard, 2, ENX_ORDINAL_FREE_BOARD);
CAMSIM_ORDINAL_EXPORT(Enx_discoverCameras, 3, ENX_ORDINAL_DISCOVER_CAMERAS);
CAMSIM_ORDINAL_EXPORT(Enx_getCameraCount, 4, ENX_ORDINAL_GET_CAMERA_COUNT);
CAMSIM_ORDINAL_EXPORT(Enx_getCameraInfo, 8, ENX_ORDINAL_GET_CAMERA_INFO);
CAMSIM_ORDINAL_EXPORT(Enx_freeCamera, 9, ENX_ORDINAL_FREE_CAMERA);
CAMSIM_ORDINAL_EXPORT(Enx_connectCamera, 10, ENX_ORDINAL_CONNECT_CAMERA);
CAMSIM_ORDINAL_EXPORT(Enx_disconnectCamera, 11, ENX_ORDINAL_DISCONNECT_CAMERA);
CAMSIM_ORDINAL_EXPORT(Enx_setIntegerValue, 13, ENX_ORDINAL_SET_INTEGER_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_getIntegerValue, 14, ENX_ORDINAL_GET_INTEGER_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_setBooleanValue, 15, ENX_ORDINAL_SET_BOOLEAN_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_getBooleanValue, 16, ENX_ORDINAL_GET_BOOLEAN_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_setFloatValue, 17, ENX_ORDINAL_SET_FLOAT_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_getFloatValue, 18, ENX_ORDINAL_GET_FLOAT_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_setStringValue, 19, ENX_ORDINAL_SET_STRING_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_getStringValue, 20, ENX_ORDINAL_GET_STRING_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_setEnumerationValue, 21, ENX_ORDINAL_SET_ENUMERATION_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_getEnumerationValue, 22, ENX_ORDINAL_GET_ENUMERATION_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_executeCommand, 23, ENX_ORDINAL_EXECUTE_COMMAND);
CAMSIM_ORDINAL_EXPORT(Enx_startAcquisition, 25, ENX_ORDINAL_START_ACQUISITION);
CAMSIM_ORDINAL_EXPORT(Enx_stopAcquisition, 26, ENX_ORDINAL_STOP_ACQUISITION);
CAMSIM_ORDINAL_EXPORT(Enx_getErrorDescription, 27, ENX_ORDINAL_GET_ERROR_DESCRIPTION);
CAMSIM_ORDINAL_EXPORT(Enx_writeCameraValue, 38, ENX_ORDINAL_WRITE_CAMERA_VALUE);
CAMSIM_ORDINAL_EXPORT(Enx_getCameraByIndex, 44, ENX_ORDINAL_GET_CAMERA_BY_INDEX);
CAMSIM_ORDINAL_EXPORT(Enx_sendActionCommand, 49, ENX_ORDINAL_SEND_ACTION_COMMAND);

namespace {

using Parameters = camsim::CameraParameterExports<EnxExportGuard, EnxSimLibrary, EnxCameraHandle>;

// Turns a handle or pointer into the 64-bit integer form in which the call log keeps it, so
// EnxSim_lastArguments can report handles as addresses.
std::int64_t address(const void* pointer) { return EnxExportGuard::address(pointer); }

}  // namespace

// The braced list is what the call log records as this call's arguments, in argument order. The
// null after it fills the text slot, where Enx_writeCameraValue passes the parameter name. flags
// is only logged; openBoard never receives it.
int32_t Enx_initBoard(int32_t boardIndex, int32_t flags, EnxBoardHandle* board) {
    return EnxExportGuard::run<int32_t>(
        enxsim::InitBoard, {boardIndex, flags, address(board)}, nullptr,
        [&](EnxSimLibrary& library) -> int32_t { return library.openBoard(boardIndex, board); });
}

int32_t Enx_freeBoard(EnxBoardHandle board) {
    return EnxExportGuard::run<int32_t>(
        enxsim::FreeBoard, {address(board)}, nullptr,
        [&](EnxSimLibrary& library) -> int32_t { return library.freeBoard(board); });
}

int32_t Enx_discoverCameras(EnxBoardHandle board, int32_t port, int32_t timeoutMs) {
    return EnxExportGuard::run<int32_t>(enxsim::DiscoverCameras, {address(board), port, timeoutMs},
                                        nullptr, [&](EnxSimLibrary& library) -> int32_t {
                                            // The handle is checked before the timeout, so a dead
                                            // handle with a negative timeout answers
                                            // ENX_ERR_INVALID_HANDLE. Beyond its sign, timeoutMs
                                            // has no effect here.
                                            EnxBoardRecord* record = library.board(board);
                                            if (record == nullptr) return ENX_ERR_INVALID_HANDLE;
                                            if (timeoutMs < 0) return ENX_ERR_INVALID_ARGUMENT;
                                            // port stays signed on this path, so ENX_ALL_PORTS
                                            // (-1) reaches discover unchanged.
                                            return library.discover(*record, port);
                                        });
}

int32_t Enx_getCameraCount(EnxBoardHandle board, uint32_t port) {
    return EnxExportGuard::run<int32_t>(
        enxsim::GetCameraCount, {address(board), port}, nullptr,
        [&](EnxSimLibrary& library) -> int32_t {
            EnxBoardRecord* record = library.board(board);
            // The count and the statuses share one int32 result, and every status is negative. A
            // caller tells them apart by sign: 3 means three cameras, while -1004 means a dead
            // board handle.
            return record != nullptr ? library.cameraCount(*record, port) : ENX_ERR_INVALID_HANDLE;
        });
}

int32_t Enx_getCameraByIndex(EnxBoardHandle board, uint32_t port, uint32_t number,
                             EnxCameraHandle* camera) {
    return EnxExportGuard::run<int32_t>(
        enxsim::GetCameraByIndex, {address(board), port, number, address(camera)}, nullptr,
        [&](EnxSimLibrary& library) -> int32_t {
            EnxBoardRecord* record = library.board(board);
            if (record == nullptr) return ENX_ERR_INVALID_HANDLE;
            // fetchCamera alone decides what is written through camera. This body passes the
            // pointer on without checking it.
            return library.fetchCamera(*record, port, number, camera);
        });
}

const EnxCameraInfo* Enx_getCameraInfo(EnxCameraHandle camera) {
    return EnxExportGuard::run<const EnxCameraInfo*>(
        enxsim::GetCameraInfo, {address(camera)}, nullptr,
        [&](EnxSimLibrary& library) -> const EnxCameraInfo* {
            EnxCameraRecord* record = library.camera(camera);
            // Null covers two cases: a handle the library does not know, and a camera with the
            // NoInfo fault. The caller cannot tell them apart.
            if (record == nullptr || record->camera->fault == camsim::CameraFault::NoInfo) {
                return nullptr;
            }
            // The pointer leads into the camera record itself. It stays valid only while that
            // handle is live.
            return &record->info;
        });
}

int32_t Enx_freeCamera(EnxCameraHandle camera) {
    return EnxExportGuard::run<int32_t>(enxsim::FreeCamera, {address(camera)}, nullptr,
                                        [&](EnxSimLibrary& library) -> int32_t {
                                            // The null test comes before the lookup. A null handle
                                            // therefore answers ENX_OK, while any other unknown
                                            // handle answers ENX_ERR_INVALID_HANDLE.
                                            if (camera == nullptr)
                                                return ENX_OK;  // nothing to release
                                            EnxCameraRecord* record = library.camera(camera);
                                            if (record == nullptr) return ENX_ERR_INVALID_HANDLE;
                                            // releaseCamera also disconnects the camera, so the
                                            // caller need not call Enx_disconnectCamera first.
                                            library.releaseCamera(record);
                                            return ENX_OK;
                                        });
}

int32_t Enx_connectCamera(EnxCameraHandle camera) {
    return EnxExportGuard::run<int32_t>(
        enxsim::ConnectCamera, {address(camera)}, nullptr, [&](EnxSimLibrary& library) -> int32_t {
            EnxCameraRecord* record = library.camera(camera);
            if (record == nullptr) return ENX_ERR_INVALID_HANDLE;
            SimCamera& simCamera = *record->camera;
            // The fault is tested before the connected state. A CannotConnect camera therefore
            // answers ENX_ERR_CONNECT_FAILED even if it is already connected.
            if (simCamera.fault == camsim::CameraFault::CannotConnect) {
                return ENX_ERR_CONNECT_FAILED;
            }
            if (simCamera.connected) return ENX_ERR_ALREADY_CONNECTED;
            simCamera.connected = true;
            // Only successful connects are counted. A refused call or a repeated connect leaves
            // connectCalls unchanged.
            ++simCamera.connectCalls;
            return ENX_OK;
        });
}

int32_t Enx_disconnectCamera(EnxCameraHandle camera) {
    return EnxExportGuard::run<int32_t>(
        enxsim::DisconnectCamera, {address(camera)}, nullptr,
        [&](EnxSimLibrary& library) -> int32_t {
            SimCamera* simCamera = nullptr;
            // A nonzero status from connectedCamera is returned as is. On zero, simCamera has been
            // filled in and is used below.
            if (const int32_t status = library.connectedCamera(camera, simCamera)) return status;
            // Acquisition is stopped together with the connection, so a disconnected camera never
            // stays in the acquiring state.
            simCamera->acquiring = false;
            simCamera->connected = false;
            return ENX_OK;
        });
}

int32_t Enx_startAcquisition(EnxCameraHandle camera) {
    return EnxExportGuard::run<int32_t>(
        enxsim::StartAcquisition, {address(camera)}, nullptr,
        [&](EnxSimLibrary& library) -> int32_t {
            SimCamera* simCamera = nullptr;
            if (const int32_t status = library.connectedCamera(camera, simCamera)) return status;
            // A second start without a stop in between answers ENX_ERR_ACQUISITION_STATE and
            // leaves the camera acquiring.
            if (simCamera->acquiring) return ENX_ERR_ACQUISITION_STATE;
            simCamera->acquiring = true;
            return ENX_OK;
        });
}

int32_t Enx_stopAcquisition(EnxCameraHandle camera) {
    return EnxExportGuard::run<int32_t>(
        enxsim::StopAcquisition, {address(camera)}, nullptr,
        [&](EnxSimLibrary& library) -> int32_t {
            SimCamera* simCamera = nullptr;
            if (const int32_t status = library.connectedCamera(camera, simCamera)) return status;
            // A stop without a running acquisition answers ENX_ERR_ACQUISITION_STATE rather than
            // ENX_OK.
            if (!simCamera->acquiring) return ENX_ERR_ACQUISITION_STATE;
            simCamera->acquiring = false;
            return ENX_OK;
        });
}

const char* Enx_getErrorDescription(int32_t status) {
    const char* description =
        EnxExportGuard::run<const char*>(enxsim::GetErrorDescription, {status}, nullptr,
                                         [&](EnxSimLibrary&) { return enxsim::describe(status); });
    // If run hands back null instead of the body's text, the description is fetched again outside
    // the guard. This keeps the never-null promise that enxlib.h makes for this operation.
    return description != nullptr ? description : enxsim::describe(status);
}

// The typed parameter operations all share CameraParameterExports. Each passes its own Operation
// value, which names it in the call log and for failure injection.
int32_t Enx_setIntegerValue(EnxCameraHandle camera, const char* name, int64_t value) {
    return Parameters::setInteger(enxsim::SetIntegerValue, camera, name, value);
}

int32_t Enx_getIntegerValue(EnxCameraHandle camera, const char* name, int64_t* value) {
    return Parameters::getInteger(enxsim::GetIntegerValue, camera, name, value);
}

int32_t Enx_setBooleanValue(EnxCameraHandle camera, const char* name, int32_t value) {
    return Parameters::setBoolean(enxsim::SetBooleanValue, camera, name, value);
}

int32_t Enx_getBooleanValue(EnxCameraHandle camera, const char* name, int32_t* value) {
    return Parameters::getBoolean(enxsim::GetBooleanValue, camera, name, value);
}

int32_t Enx_setFloatValue(EnxCameraHandle camera, const char* name, double value) {
    return Parameters::setFloat(enxsim::SetFloatValue, camera, name, value);
}

int32_t Enx_getFloatValue(EnxCameraHandle camera, const char* name, double* value) {
    return Parameters::getFloat(enxsim::GetFloatValue, camera, name, value);
}

int32_t Enx_setStringValue(EnxCameraHandle camera, const char* name, const char* value) {
    return Parameters::setString(enxsim::SetStringValue, camera, name, value);
}

int32_t Enx_getStringValue(EnxCameraHandle camera, const char* name, const char** value) {
    return Parameters::getString(enxsim::GetStringValue, camera, name, value);
}

int32_t Enx_setEnumerationValue(EnxCameraHandle camera, const char* name, const char* entry) {
    return Parameters::setEnumeration(enxsim::SetEnumerationValue, camera, name, entry);
}

int32_t Enx_getEnumerationValue(EnxCameraHandle camera, const char* name, const char** entry) {
    return Parameters::getEnumeration(enxsim::GetEnumerationValue, camera, name, entry);
}

int32_t Enx_executeCommand(EnxCameraHandle camera, const char* name) {
    return Parameters::executeCommand(enxsim::ExecuteCommand, camera, name);
}

int32_t Enx_writeCameraValue(EnxCameraHandle camera, const char* name, const uint32_t* values,
                             uint32_t count) {
    // The first value is logged before any check, with a fixed marker in its place when values is
    // null. name goes into the text slot.
    return EnxExportGuard::run<int32_t>(
        enxsim::WriteCameraValue,
        {address(camera), address(name), values != nullptr ? values[0] : -1, count}, name,
        [&](EnxSimLibrary& library) -> int32_t {
            // Only a single value is accepted. A count of 0 or 2 answers ENX_ERR_INVALID_ARGUMENT
            // even though it was logged.
            if (values == nullptr || count != 1) return ENX_ERR_INVALID_ARGUMENT;
            // This takes the same lookup and access path as Enx_setIntegerValue. The value is
            // written through setInteger, so it is subject to the same range and access checks.
            return Parameters::onParameter(library, camera, name,
                                           [&](CameraParameter& parameter) -> Access {
                                               return parameter.setInteger(values[0]);
                                           });
        });
}

int32_t Enx_sendActionCommand(EnxBoardHandle board, uint32_t port, uint32_t targets,
                              uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask) {
    return EnxExportGuard::run<int32_t>(
        enxsim::SendActionCommand, {address(board), port, targets, deviceKey, groupKey, groupMask},
        nullptr, [&](EnxSimLibrary& library) -> int32_t {
            EnxBoardRecord* record = library.board(board);
            if (record == nullptr) return ENX_ERR_INVALID_HANDLE;
            // The board index stored in the record selects the machine's board.
            camsim::BoardCameras& cameras = *library.machine().board(record->boardIndex);
            // port is unsigned, so one comparison rejects both too-large indices and negative ones
            // that were cast by the caller.
            if (port >= cameras.ports.size()) return ENX_ERR_INVALID_PORT;
            // Every camera on the port hears the broadcast; a single target is a camera number.
            for (std::size_t number = 0; number < cameras.ports[port].size(); ++number) {
                // Example: with three cameras on the port, targets 1 reaches camera 1 only.
                // targets 7 reaches no camera, and the call still answers ENX_OK.
                if (targets == ENX_ACTION_ALL_TARGETS || targets == number) {
                    // Each command starts with acceptedGroup -1, the value enxlib_sim.h gives for
                    // no matching group.
                    cameras.ports[port][number]->receive(
                        camsim::ActionCommand{targets, deviceKey, groupKey, groupMask, -1});
                }
            }
            // The result does not depend on how many cameras received the command.
            return ENX_OK;
        });
}
