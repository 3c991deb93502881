/*
 * Binds the GigE camera library's operations by ordinal and exposes each one as a plain function.
 * One X-macro list names every operation with its ordinal. The list expands once into an enum of
 * positions and once into the table that OrdinalLibrary binds, so the two always stay in the same
 * order. Each wrapper calls through the one shared library object with its operation's position
 * and a value to give back in place of the call.
 */
#include "camera/EnxLibrary.h"

// Every operation the adapter binds: role name and ordinal, in one list.
// clang-format off
#define VAXO_ENX_OPERATIONS(X)     \
    X(Enx_initBoard, 1)            \
    X(Enx_freeBoard, 2)            \
    X(Enx_discoverCameras, 3)      \
    X(Enx_getCameraCount, 4)       \
    X(Enx_getCameraByIndex, 44)    \
    X(Enx_getCameraInfo, 8)        \
    X(Enx_freeCamera, 9)           \
    X(Enx_connectCamera, 10)       \
    X(Enx_disconnectCamera, 11)    \
    X(Enx_startAcquisition, 25)    \
    X(Enx_stopAcquisition, 26)     \
    X(Enx_getErrorDescription, 27) \
    X(Enx_setIntegerValue, 13)     \
    X(Enx_getIntegerValue, 14)     \
    X(Enx_setBooleanValue, 15)     \
    X(Enx_getBooleanValue, 16)     \
    X(Enx_setFloatValue, 17)       \
    X(Enx_getFloatValue, 18)       \
    X(Enx_setStringValue, 19)      \
    X(Enx_getStringValue, 20)      \
    X(Enx_setEnumerationValue, 21) \
    X(Enx_getEnumerationValue, 22) \
    X(Enx_executeCommand, 23)      \
    X(Enx_writeCameraValue, 38)    \
    X(Enx_sendActionCommand, 49)
// clang-format on

namespace camera {
namespace {

// The values are list positions counted from 0, not ordinals: Enx_getCameraByIndex is at position
// 4 with ordinal 44. operationCount equals the number of entries because it follows the last
// position.
enum Operation : int {
#define VAXO_ENX_ENUM(name, ordinal) op_##name,
    VAXO_ENX_OPERATIONS(VAXO_ENX_ENUM)
#undef VAXO_ENX_ENUM
        operationCount
};

// Indexed by the enum, so entry op_X holds the name text and the ordinal of operation X, and the
// array size ties the table to the length of the list.
const OrdinalLibrary::Operation operations[operationCount] = {
#define VAXO_ENX_ENTRY(name, ordinal) {#name, ordinal},
    VAXO_ENX_OPERATIONS(VAXO_ENX_ENTRY)
#undef VAXO_ENX_ENTRY
};

}  // namespace

OrdinalLibrary& enxLibrary() {
    // Built on first use and shared by every wrapper; since C++11, initialisation of a local
    // static is thread-safe.
    static OrdinalLibrary library("The GigE camera library ", "enxlib", operations, operationCount);
    return library;
}

// When binding fails it returns false, and EnxCameraConnector::initialize throws the text left in
// *error as an AIKException.
bool bindEnxLibrary(std::string* error) { return enxLibrary().bind(error); }

// Expands to a whole return statement. It calls through the function type Enx_<name>_fn at
// position op_Enx_<name>, with `missing` as the fallback value and the remaining arguments passed
// on in order.
#define VAXO_ENX_CALL(name, missing, ...) \
    return enxLibrary().call<Enx_##name##_fn>(op_Enx_##name, missing, __VA_ARGS__)

std::int32_t Enx_initBoard(std::int32_t boardIndex, std::int32_t flags, EnxBoardHandle* board) {
    VAXO_ENX_CALL(initBoard, kEnxLibraryNotBound, boardIndex, flags, board);
}

std::int32_t Enx_freeBoard(EnxBoardHandle board) {
    VAXO_ENX_CALL(freeBoard, kEnxLibraryNotBound, board);
}

std::int32_t Enx_discoverCameras(EnxBoardHandle board, std::int32_t port, std::int32_t timeoutMs) {
    VAXO_ENX_CALL(discoverCameras, kEnxLibraryNotBound, board, port, timeoutMs);
}

std::int32_t Enx_getCameraCount(EnxBoardHandle board, std::uint32_t port) {
    VAXO_ENX_CALL(getCameraCount, kEnxLibraryNotBound, board, port);
}

std::int32_t Enx_getCameraByIndex(EnxBoardHandle board, std::uint32_t port, std::uint32_t number,
                                  EnxCameraHandle* camera) {
    VAXO_ENX_CALL(getCameraByIndex, kEnxLibraryNotBound, board, port, number, camera);
}

const EnxCameraInfo* Enx_getCameraInfo(EnxCameraHandle camera) {
    // The fallback is nullptr, which EnxCamera::name turns into an empty name.
    VAXO_ENX_CALL(getCameraInfo, nullptr, camera);
}

std::int32_t Enx_freeCamera(EnxCameraHandle camera) {
    VAXO_ENX_CALL(freeCamera, kEnxLibraryNotBound, camera);
}

std::int32_t Enx_connectCamera(EnxCameraHandle camera) {
    VAXO_ENX_CALL(connectCamera, kEnxLibraryNotBound, camera);
}

std::int32_t Enx_disconnectCamera(EnxCameraHandle camera) {
    VAXO_ENX_CALL(disconnectCamera, kEnxLibraryNotBound, camera);
}

std::int32_t Enx_startAcquisition(EnxCameraHandle camera) {
    VAXO_ENX_CALL(startAcquisition, kEnxLibraryNotBound, camera);
}

std::int32_t Enx_stopAcquisition(EnxCameraHandle camera) {
    VAXO_ENX_CALL(stopAcquisition, kEnxLibraryNotBound, camera);
}

const char* Enx_getErrorDescription(std::int32_t status) {
    // The fallback is readable text, so throwEnxDescribed still builds a full message.
    VAXO_ENX_CALL(getErrorDescription, "The GigE camera library is not loaded.", status);
}

std::int32_t Enx_setIntegerValue(EnxCameraHandle camera, const char* name, std::int64_t value) {
    VAXO_ENX_CALL(setIntegerValue, kEnxLibraryNotBound, camera, name, value);
}

std::int32_t Enx_getIntegerValue(EnxCameraHandle camera, const char* name, std::int64_t* value) {
    VAXO_ENX_CALL(getIntegerValue, kEnxLibraryNotBound, camera, name, value);
}

std::int32_t Enx_setBooleanValue(EnxCameraHandle camera, const char* name, std::int32_t value) {
    VAXO_ENX_CALL(setBooleanValue, kEnxLibraryNotBound, camera, name, value);
}

std::int32_t Enx_getBooleanValue(EnxCameraHandle camera, const char* name, std::int32_t* value) {
    VAXO_ENX_CALL(getBooleanValue, kEnxLibraryNotBound, camera, name, value);
}

std::int32_t Enx_setFloatValue(EnxCameraHandle camera, const char* name, double value) {
    VAXO_ENX_CALL(setFloatValue, kEnxLibraryNotBound, camera, name, value);
}

std::int32_t Enx_getFloatValue(EnxCameraHandle camera, const char* name, double* value) {
    VAXO_ENX_CALL(getFloatValue, kEnxLibraryNotBound, camera, name, value);
}

std::int32_t Enx_setStringValue(EnxCameraHandle camera, const char* name, const char* value) {
    VAXO_ENX_CALL(setStringValue, kEnxLibraryNotBound, camera, name, value);
}

std::int32_t Enx_getStringValue(EnxCameraHandle camera, const char* name, const char** value) {
    VAXO_ENX_CALL(getStringValue, kEnxLibraryNotBound, camera, name, value);
}

std::int32_t Enx_setEnumerationValue(EnxCameraHandle camera, const char* name, const char* entry) {
    VAXO_ENX_CALL(setEnumerationValue, kEnxLibraryNotBound, camera, name, entry);
}

std::int32_t Enx_getEnumerationValue(EnxCameraHandle camera, const char* name, const char** entry) {
    VAXO_ENX_CALL(getEnumerationValue, kEnxLibraryNotBound, camera, name, entry);
}

std::int32_t Enx_executeCommand(EnxCameraHandle camera, const char* name) {
    VAXO_ENX_CALL(executeCommand, kEnxLibraryNotBound, camera, name);
}

std::int32_t Enx_writeCameraValue(EnxCameraHandle camera, const char* name,
                                  const std::uint32_t* values, std::uint32_t count) {
    VAXO_ENX_CALL(writeCameraValue, kEnxLibraryNotBound, camera, name, values, count);
}

// Takes the board, port, targets, both keys and the mask, in the order that
// EnxActionCommands::send supplies them.
std::int32_t Enx_sendActionCommand(EnxBoardHandle board, std::uint32_t port, std::uint32_t targets,
                                   std::uint32_t deviceKey, std::uint32_t groupKey,
                                   std::uint32_t groupMask) {
    VAXO_ENX_CALL(sendActionCommand, kEnxLibraryNotBound, board, port, targets, deviceKey, groupKey,
                  groupMask);
}

}  // namespace camera
