#pragma once
// Run-time binding of the GenICam camera library "vaxo_genicam". The adapter is not linked
// against it: the library is loaded from <runtime root>/bin on first use and every operation is
// resolved by its ordinal only. The operations of sim/include/vaxo_genicam.h are offered here
// under their role names. A library that is missing, cannot be loaded or lacks one ordinal stays
// unbound, so it fails the camera connector that needs it and never the adapter's own loading;
// binding is tried again on every call until it works. Calls while unbound never reach the
// library: they answer kOcmLibraryNotBound or a null record.
//
// Called from the host threads that run the camera connector's features. The entry table is
// written once under a lock and read without one.

#include <cstdint>
#include <string>

#include "sim/include/vaxo_genicam.h"

namespace camera {

// Status of every operation while the library cannot be bound.
constexpr std::int32_t kOcmLibraryNotBound = -3099;

// Loads the library and resolves every operation unless that has been done. True when bound;
// otherwise, when error is given, it receives why, naming the library's path ("The GenICam camera
// library /r/bin/libvaxo_genicam.so cannot be loaded: ...").
bool bindOcmLibrary(std::string* error = nullptr);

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
