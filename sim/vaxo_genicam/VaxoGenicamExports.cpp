// The vaxo_genicam operations, exported by ordinal (OrdinalExport.h). Each body runs inside
// OcmExportGuard::run; the parameter accesses are those both camera libraries share.

#include <cstdint>
#include <string>

#include "sim/cameras/CameraParameterExports.h"
#include "sim/cameras/OrdinalExport.h"
#include "sim/include/vaxo_genicam.h"
#include "sim/vaxo_genicam/OcmExportGuard.h"

using camsim::SimCamera;
using ocmsim::OcmExportGuard;
using ocmsim::OcmSimLibrary;

// Each line binds an export to its ordinal. The ordinals are not the Operation values:
// Ocm_getCameraInfo is Operation 3 but ordinal 5, and Ocm_getPortCount is Operation 5 but ordinal
// 25.
CAMSIM_ORDINAL_EXPORT(Ocm_open, 1, OCM_ORDINAL_OPEN);
CAMSIM_ORDINAL_EXPORT(Ocm_close, 2, OCM_ORDINAL_CLOSE);
CAMSIM_ORDINAL_EXPORT(Ocm_discover, 3, OCM_ORDINAL_DISCOVER);
CAMSIM_ORDINAL_EXPORT(Ocm_getCameraInfo, 5, OCM_ORDINAL_GET_CAMERA_INFO);
CAMSIM_ORDINAL_EXPORT(Ocm_connectCamera, 7, OCM_ORDINAL_CONNECT_CAMERA);
CAMSIM_ORDINAL_EXPORT(Ocm_getPortCount, 25, OCM_ORDINAL_GET_PORT_COUNT);
CAMSIM_ORDINAL_EXPORT(Ocm_getCamera, 26, OCM_ORDINAL_GET_CAMERA);
CAMSIM_ORDINAL_EXPORT(Ocm_setIntegerValue, 31, OCM_ORDINAL_SET_INTEGER_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_getIntegerValue, 32, OCM_ORDINAL_GET_INTEGER_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_setBooleanValue, 33, OCM_ORDINAL_SET_BOOLEAN_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_getBooleanValue, 34, OCM_ORDINAL_GET_BOOLEAN_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_setFloatValue, 35, OCM_ORDINAL_SET_FLOAT_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_getFloatValue, 36, OCM_ORDINAL_GET_FLOAT_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_setStringValue, 37, OCM_ORDINAL_SET_STRING_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_getStringValue, 38, OCM_ORDINAL_GET_STRING_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_setEnumerationValue, 39, OCM_ORDINAL_SET_ENUMERATION_VALUE);
CAMSIM_ORDINAL_EXPORT(Ocm_executeCommand, 41, OCM_ORDINAL_EXECUTE_COMMAND);
CAMSIM_ORDINAL_EXPORT(Ocm_getEnumerationValue, 43, OCM_ORDINAL_GET_ENUMERATION_VALUE);

namespace {

using Parameters = camsim::CameraParameterExports<OcmExportGuard, OcmSimLibrary, OcmCameraHandle>;

// Pointer arguments enter the call log as 64-bit integers, so they fit in the same argument list
// as the numeric ones.
std::int64_t address(const void* pointer) { return OcmExportGuard::address(pointer); }

}  // namespace

// The flags are logged but not passed on, so the result depends only on the grabber and the handle
// pointer.
int32_t Ocm_open(RvGrabber* grabber, int32_t flags, OcmLibraryHandle* handle) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::Open, {address(grabber), flags, address(handle)}, nullptr,
        [&](OcmSimLibrary& library) -> int32_t { return library.open(grabber, handle); });
}

// An unknown or already closed handle gives OCM_ERR_INVALID_HANDLE from close, and the call is
// still logged as Close.
int32_t Ocm_close(OcmLibraryHandle handle) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::Close, {address(handle)}, nullptr,
        [&](OcmSimLibrary& library) -> int32_t { return library.close(handle); });
}

// Discovery searches for nothing and waits for nothing: it only checks its arguments and marks the
// handle, so maxCameras does not limit how many ports are offered.
int32_t Ocm_discover(OcmLibraryHandle handle, int32_t maxCameras, int32_t timeoutMs,
                     int32_t flags) {
    return OcmExportGuard::run<int32_t>(ocmsim::Discover,
                                        {address(handle), maxCameras, timeoutMs, flags}, nullptr,
                                        [&](OcmSimLibrary& library) -> int32_t {
                                            OcmLibraryRecord* record = library.library(handle);
                                            // The handle is checked before the arguments, so a bad
                                            // handle with bad arguments reports
                                            // OCM_ERR_INVALID_HANDLE.
                                            if (record == nullptr) return OCM_ERR_INVALID_HANDLE;
                                            // A maxCameras of 0 or less, or a negative timeout, is
                                            // refused; a timeout of 0 is accepted.
                                            if (maxCameras <= 0 || timeoutMs < 0)
                                                return OCM_ERR_INVALID_ARGUMENT;
                                            // No code shown here clears the flag again; it lasts
                                            // until the record is deleted, and portCount and
                                            // fetchCamera depend on it.
                                            record->discovered = true;
                                            return OCM_OK;
                                        });
}

// One int32 carries either the port count or a negative error code, such as OCM_ERR_NOT_DISCOVERED
// before discovery.
int32_t Ocm_getPortCount(OcmLibraryHandle handle) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::GetPortCount, {address(handle)}, nullptr, [&](OcmSimLibrary& library) -> int32_t {
            OcmLibraryRecord* record = library.library(handle);
            return record != nullptr ? library.portCount(*record) : OCM_ERR_INVALID_HANDLE;
        });
}

// The library handle is resolved here, and the camera output pointer is null-checked inside
// fetchCamera.
int32_t Ocm_getCamera(OcmLibraryHandle handle, uint32_t port, OcmCameraHandle* camera) {
    return OcmExportGuard::run<int32_t>(ocmsim::GetCamera, {address(handle), port, address(camera)},
                                        nullptr, [&](OcmSimLibrary& library) -> int32_t {
                                            OcmLibraryRecord* record = library.library(handle);
                                            return record != nullptr
                                                       ? library.fetchCamera(*record, port, camera)
                                                       : OCM_ERR_INVALID_HANDLE;
                                        });
}

// An unknown handle and the NoInfo fault both give null, so the caller cannot tell the two apart.
const OcmCameraInfo* Ocm_getCameraInfo(OcmCameraHandle camera) {
    return OcmExportGuard::run<const OcmCameraInfo*>(
        ocmsim::GetCameraInfo, {address(camera)}, nullptr,
        [&](OcmSimLibrary& library) -> const OcmCameraInfo* {
            OcmCameraRecord* record = library.camera(camera);
            return record != nullptr ? library.describe(*record) : nullptr;
        });
}

// Connecting sets only the connected flag and the call count; it does not start acquisition.
int32_t Ocm_connectCamera(OcmCameraHandle camera) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::ConnectCamera, {address(camera)}, nullptr, [&](OcmSimLibrary& library) -> int32_t {
            OcmCameraRecord* record = library.camera(camera);
            if (record == nullptr) return OCM_ERR_INVALID_HANDLE;
            SimCamera& simCamera = *record->camera;
            // A failed connect leaves connectCalls unchanged, so the count holds only successful
            // connects.
            if (simCamera.fault == camsim::CameraFault::CannotConnect) {
                return OCM_ERR_CONNECT_FAILED;
            }
            // Connecting a connected camera is accepted: every detection connects again.
            simCamera.connected = true;
            // The count of successful connects is read back by OcmSim_getCameraState in the
            // control exports.
            ++simCamera.connectCalls;
            return OCM_OK;
        });
}

// The parameter accessors pass their Operation value on for the call log and leave the handle and
// value checks to the shared template.
int32_t Ocm_setIntegerValue(OcmCameraHandle camera, const char* name, int64_t value) {
    return Parameters::setInteger(ocmsim::SetIntegerValue, camera, name, value);
}

int32_t Ocm_getIntegerValue(OcmCameraHandle camera, const char* name, int64_t* value) {
    return Parameters::getInteger(ocmsim::GetIntegerValue, camera, name, value);
}

int32_t Ocm_setBooleanValue(OcmCameraHandle camera, const char* name, int32_t value) {
    return Parameters::setBoolean(ocmsim::SetBooleanValue, camera, name, value);
}

int32_t Ocm_getBooleanValue(OcmCameraHandle camera, const char* name, int32_t* value) {
    return Parameters::getBoolean(ocmsim::GetBooleanValue, camera, name, value);
}

int32_t Ocm_setFloatValue(OcmCameraHandle camera, const char* name, double value) {
    return Parameters::setFloat(ocmsim::SetFloatValue, camera, name, value);
}

int32_t Ocm_getFloatValue(OcmCameraHandle camera, const char* name, double* value) {
    return Parameters::getFloat(ocmsim::GetFloatValue, camera, name, value);
}

int32_t Ocm_setStringValue(OcmCameraHandle camera, const char* name, const char* value) {
    return Parameters::setString(ocmsim::SetStringValue, camera, name, value);
}

// The string is returned through the pointer passed in, and the template is given the pointer to
// that pointer unchanged.
int32_t Ocm_getStringValue(OcmCameraHandle camera, const char* name, const char** value) {
    return Parameters::getString(ocmsim::GetStringValue, camera, name, value);
}

int32_t Ocm_setEnumerationValue(OcmCameraHandle camera, const char* name, const char* entry) {
    return Parameters::setEnumeration(ocmsim::SetEnumerationValue, camera, name, entry);
}

int32_t Ocm_getEnumerationValue(OcmCameraHandle camera, const char* name, const char** entry) {
    return Parameters::getEnumeration(ocmsim::GetEnumerationValue, camera, name, entry);
}

// ExecuteCommand is Operation 16 but ordinal 41, and it comes before GetEnumerationValue in both
// the enum and the name list.
int32_t Ocm_executeCommand(OcmCameraHandle camera, const char* name) {
    return Parameters::executeCommand(ocmsim::ExecuteCommand, camera, name);
}
