#pragma once
// The GigE camera library "enxlib", bound at run time by ordinal (see OrdinalLibrary): the
// operations of sim/include/enxlib.h are offered here under their role names. While the library
// cannot be bound they answer kEnxLibraryNotBound, a null record, or a fixed description.

#include <cstdint>
#include <string>

#include "camera/OrdinalLibrary.h"
#include "sim/include/enxlib.h"

namespace camera {

// Status of every operation while the library cannot be bound.
constexpr std::int32_t kEnxLibraryNotBound = -1099;

// Loads the library and resolves every operation unless that has been done. True when bound;
// otherwise, when error is given, it receives why, naming the library's path ("The GigE camera
// library /r/bin/libenxlib.so lacks ordinal 44 (Enx_getCameraByIndex).").
bool bindEnxLibrary(std::string* error = nullptr);
// The binding itself (tests that lay out a runtime root per case unbind it between cases).
OrdinalLibrary& enxLibrary();

std::int32_t Enx_initBoard(std::int32_t boardIndex, std::int32_t flags, EnxBoardHandle* board);
std::int32_t Enx_freeBoard(EnxBoardHandle board);
std::int32_t Enx_discoverCameras(EnxBoardHandle board, std::int32_t port, std::int32_t timeoutMs);
std::int32_t Enx_getCameraCount(EnxBoardHandle board, std::uint32_t port);
std::int32_t Enx_getCameraByIndex(EnxBoardHandle board, std::uint32_t port, std::uint32_t number,
                                  EnxCameraHandle* camera);
// Null while unbound.
const EnxCameraInfo* Enx_getCameraInfo(EnxCameraHandle camera);
std::int32_t Enx_freeCamera(EnxCameraHandle camera);
std::int32_t Enx_connectCamera(EnxCameraHandle camera);
std::int32_t Enx_disconnectCamera(EnxCameraHandle camera);
std::int32_t Enx_startAcquisition(EnxCameraHandle camera);
std::int32_t Enx_stopAcquisition(EnxCameraHandle camera);
// Never null: while unbound, a text saying that the library is not loaded.
const char* Enx_getErrorDescription(std::int32_t status);
std::int32_t Enx_setIntegerValue(EnxCameraHandle camera, const char* name, std::int64_t value);
std::int32_t Enx_getIntegerValue(EnxCameraHandle camera, const char* name, std::int64_t* value);
std::int32_t Enx_setBooleanValue(EnxCameraHandle camera, const char* name, std::int32_t value);
std::int32_t Enx_getBooleanValue(EnxCameraHandle camera, const char* name, std::int32_t* value);
std::int32_t Enx_setFloatValue(EnxCameraHandle camera, const char* name, double value);
std::int32_t Enx_getFloatValue(EnxCameraHandle camera, const char* name, double* value);
std::int32_t Enx_setStringValue(EnxCameraHandle camera, const char* name, const char* value);
std::int32_t Enx_getStringValue(EnxCameraHandle camera, const char* name, const char** value);
std::int32_t Enx_setEnumerationValue(EnxCameraHandle camera, const char* name, const char* entry);
std::int32_t Enx_getEnumerationValue(EnxCameraHandle camera, const char* name, const char** entry);
std::int32_t Enx_executeCommand(EnxCameraHandle camera, const char* name);
std::int32_t Enx_writeCameraValue(EnxCameraHandle camera, const char* name,
                                  const std::uint32_t* values, std::uint32_t count);
std::int32_t Enx_sendActionCommand(EnxBoardHandle board, std::uint32_t port, std::uint32_t targets,
                                   std::uint32_t deviceKey, std::uint32_t groupKey,
                                   std::uint32_t groupMask);

}  // namespace camera
