#pragma once
// The GenICam camera library "vaxo_genicam", bound at run time by ordinal (see OrdinalLibrary):
// the operations of sim/include/vaxo_genicam.h are offered here under their role names. While the
// library cannot be bound they answer kOcmLibraryNotBound or a null record.

#include <cstdint>
#include <string>

#include "camera/OrdinalLibrary.h"
#include "sim/include/vaxo_genicam.h"

namespace camera {

// Status of every operation while the library cannot be bound.
constexpr std::int32_t kOcmLibraryNotBound = -3099;

// Loads the library and resolves every operation unless that has been done. True when bound;
// otherwise, when error is given, it receives why, naming the library's path ("The GenICam camera
// library /r/bin/libvaxo_genicam.so cannot be loaded: ...").
bool bindOcmLibrary(std::string* error = nullptr);
// The binding itself (tests that lay out a runtime root per case unbind it between cases).
OrdinalLibrary& ocmLibrary();

std::int32_t Ocm_open(RvGrabber* grabber, std::int32_t flags, OcmLibraryHandle* library);
std::int32_t Ocm_close(OcmLibraryHandle library);
std::int32_t Ocm_discover(OcmLibraryHandle library, std::int32_t maxCameras, std::int32_t timeoutMs,
                          std::int32_t flags);
std::int32_t Ocm_getPortCount(OcmLibraryHandle library);
std::int32_t Ocm_getCamera(OcmLibraryHandle library, std::uint32_t port, OcmCameraHandle* camera);
// Null while unbound.
const OcmCameraInfo* Ocm_getCameraInfo(OcmCameraHandle camera);
std::int32_t Ocm_connectCamera(OcmCameraHandle camera);
std::int32_t Ocm_setIntegerValue(OcmCameraHandle camera, const char* name, std::int64_t value);
std::int32_t Ocm_getIntegerValue(OcmCameraHandle camera, const char* name, std::int64_t* value);
std::int32_t Ocm_setBooleanValue(OcmCameraHandle camera, const char* name, std::int32_t value);
std::int32_t Ocm_getBooleanValue(OcmCameraHandle camera, const char* name, std::int32_t* value);
std::int32_t Ocm_setFloatValue(OcmCameraHandle camera, const char* name, double value);
std::int32_t Ocm_getFloatValue(OcmCameraHandle camera, const char* name, double* value);
std::int32_t Ocm_setStringValue(OcmCameraHandle camera, const char* name, const char* value);
std::int32_t Ocm_getStringValue(OcmCameraHandle camera, const char* name, const char** value);
std::int32_t Ocm_setEnumerationValue(OcmCameraHandle camera, const char* name, const char* entry);
std::int32_t Ocm_getEnumerationValue(OcmCameraHandle camera, const char* name, const char** entry);
std::int32_t Ocm_executeCommand(OcmCameraHandle camera, const char* name);

}  // namespace camera
