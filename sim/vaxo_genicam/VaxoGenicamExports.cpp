// The vaxo_genicam operations. ELF has no ordinals, so each operation is exported under the
// symbol "ordinal_<n>" of its ordinal (the asm label), while the source keeps its role name.
// Each body runs inside OcmExportGuard::run.

#include <cstdint>
#include <string>

#include "sim/include/vaxo_genicam.h"
#include "sim/vaxo_genicam/OcmExportGuard.h"

using camsim::Access;
using camsim::CameraParameter;
using camsim::SimCamera;
using ocmsim::OcmExportGuard;
using ocmsim::OcmSimLibrary;

// Declares an operation with its role name and the type of vaxo_genicam.h, exported as
// ordinal_<n>.
#define OCM_ORDINAL_EXPORT(role, n, ordinal)                                 \
    static_assert(ordinal == n, #role " is exported under its own ordinal"); \
    extern "C" role##_fn role __asm__("ordinal_" #n) __attribute__((visibility("default")))

OCM_ORDINAL_EXPORT(Ocm_open, 1, OCM_ORDINAL_OPEN);
OCM_ORDINAL_EXPORT(Ocm_close, 2, OCM_ORDINAL_CLOSE);
OCM_ORDINAL_EXPORT(Ocm_discover, 3, OCM_ORDINAL_DISCOVER);
OCM_ORDINAL_EXPORT(Ocm_getCameraInfo, 5, OCM_ORDINAL_GET_CAMERA_INFO);
OCM_ORDINAL_EXPORT(Ocm_connectCamera, 7, OCM_ORDINAL_CONNECT_CAMERA);
OCM_ORDINAL_EXPORT(Ocm_getPortCount, 25, OCM_ORDINAL_GET_PORT_COUNT);
OCM_ORDINAL_EXPORT(Ocm_getCamera, 26, OCM_ORDINAL_GET_CAMERA);
OCM_ORDINAL_EXPORT(Ocm_setIntegerValue, 31, OCM_ORDINAL_SET_INTEGER_VALUE);
OCM_ORDINAL_EXPORT(Ocm_getIntegerValue, 32, OCM_ORDINAL_GET_INTEGER_VALUE);
OCM_ORDINAL_EXPORT(Ocm_setBooleanValue, 33, OCM_ORDINAL_SET_BOOLEAN_VALUE);
OCM_ORDINAL_EXPORT(Ocm_getBooleanValue, 34, OCM_ORDINAL_GET_BOOLEAN_VALUE);
OCM_ORDINAL_EXPORT(Ocm_setFloatValue, 35, OCM_ORDINAL_SET_FLOAT_VALUE);
OCM_ORDINAL_EXPORT(Ocm_getFloatValue, 36, OCM_ORDINAL_GET_FLOAT_VALUE);
OCM_ORDINAL_EXPORT(Ocm_setStringValue, 37, OCM_ORDINAL_SET_STRING_VALUE);
OCM_ORDINAL_EXPORT(Ocm_getStringValue, 38, OCM_ORDINAL_GET_STRING_VALUE);
OCM_ORDINAL_EXPORT(Ocm_setEnumerationValue, 39, OCM_ORDINAL_SET_ENUMERATION_VALUE);
OCM_ORDINAL_EXPORT(Ocm_executeCommand, 41, OCM_ORDINAL_EXECUTE_COMMAND);
OCM_ORDINAL_EXPORT(Ocm_getEnumerationValue, 43, OCM_ORDINAL_GET_ENUMERATION_VALUE);

namespace {

std::int64_t address(const void* pointer) { return OcmExportGuard::address(pointer); }

// Runs an access on a parameter of a connected camera: null name, dead handle, unconnected
// camera and unknown parameter answer their statuses.
template <typename Access>
std::int32_t onParameter(OcmSimLibrary& library, OcmCameraHandle handle, const char* name,
                         Access&& access) {
    if (name == nullptr) return OCM_ERR_INVALID_ARGUMENT;
    SimCamera* camera = nullptr;
    if (const std::int32_t status = library.connectedCamera(handle, camera)) return status;
    CameraParameter* parameter = camera->parameter(name);
    if (parameter == nullptr) return OCM_ERR_UNKNOWN_PARAMETER;
    return ocmsim::accessStatus(access(*parameter));
}

// Hands out a string or entry value; the text stays valid until the next read of the same
// parameter through the same handle or the handle's release.
std::int32_t readText(OcmSimLibrary& library, OcmCameraHandle handle, const char* name,
                      const char** value, CameraParameter::Kind kind) {
    if (value == nullptr) return OCM_ERR_INVALID_ARGUMENT;
    return onParameter(library, handle, name, [&](CameraParameter& parameter) -> Access {
        const std::string* text = nullptr;
        if (parameter.kind() != kind) return Access::WrongType;
        const Access access = parameter.getText(text);
        if (access == Access::Ok) {
            std::string& kept = library.camera(handle)->texts[name];
            kept = *text;
            *value = kept.c_str();
        }
        return access;
    });
}

void recordWrittenText(OcmSimLibrary& library, ocmsim::Operation operation, const char* name,
                       const std::string& value) {
    library.calls().setText(operation, std::string(name != nullptr ? name : "") + "=" + value);
}

}  // namespace

int32_t Ocm_open(RvGrabber* grabber, int32_t flags, OcmLibraryHandle* handle) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::Open, {address(grabber), flags, address(handle)}, nullptr,
        [&](OcmSimLibrary& library) -> int32_t { return library.open(grabber, handle); });
}

int32_t Ocm_close(OcmLibraryHandle handle) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::Close, {address(handle)}, nullptr,
        [&](OcmSimLibrary& library) -> int32_t { return library.close(handle); });
}

int32_t Ocm_discover(OcmLibraryHandle handle, int32_t maxCameras, int32_t timeoutMs,
                     int32_t flags) {
    return OcmExportGuard::run<int32_t>(ocmsim::Discover,
                                        {address(handle), maxCameras, timeoutMs, flags}, nullptr,
                                        [&](OcmSimLibrary& library) -> int32_t {
                                            OcmLibraryRecord* record = library.library(handle);
                                            if (record == nullptr) return OCM_ERR_INVALID_HANDLE;
                                            if (maxCameras <= 0 || timeoutMs < 0)
                                                return OCM_ERR_INVALID_ARGUMENT;
                                            record->discovered = true;
                                            return OCM_OK;
                                        });
}

int32_t Ocm_getPortCount(OcmLibraryHandle handle) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::GetPortCount, {address(handle)}, nullptr, [&](OcmSimLibrary& library) -> int32_t {
            OcmLibraryRecord* record = library.library(handle);
            return record != nullptr ? library.portCount(*record) : OCM_ERR_INVALID_HANDLE;
        });
}

int32_t Ocm_getCamera(OcmLibraryHandle handle, uint32_t port, OcmCameraHandle* camera) {
    return OcmExportGuard::run<int32_t>(ocmsim::GetCamera, {address(handle), port, address(camera)},
                                        nullptr, [&](OcmSimLibrary& library) -> int32_t {
                                            OcmLibraryRecord* record = library.library(handle);
                                            return record != nullptr
                                                       ? library.fetchCamera(*record, port, camera)
                                                       : OCM_ERR_INVALID_HANDLE;
                                        });
}

const OcmCameraInfo* Ocm_getCameraInfo(OcmCameraHandle camera) {
    return OcmExportGuard::run<const OcmCameraInfo*>(
        ocmsim::GetCameraInfo, {address(camera)}, nullptr,
        [&](OcmSimLibrary& library) -> const OcmCameraInfo* {
            OcmCameraRecord* record = library.camera(camera);
            return record != nullptr ? library.describe(*record) : nullptr;
        });
}

int32_t Ocm_connectCamera(OcmCameraHandle camera) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::ConnectCamera, {address(camera)}, nullptr, [&](OcmSimLibrary& library) -> int32_t {
            OcmCameraRecord* record = library.camera(camera);
            if (record == nullptr) return OCM_ERR_INVALID_HANDLE;
            SimCamera& simCamera = *record->camera;
            if (simCamera.fault == camsim::CameraFault::CannotConnect) {
                return OCM_ERR_CONNECT_FAILED;
            }
            // Connecting a connected camera is accepted: every detection connects again.
            simCamera.connected = true;
            ++simCamera.connectCalls;
            return OCM_OK;
        });
}

int32_t Ocm_setIntegerValue(OcmCameraHandle camera, const char* name, int64_t value) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::SetIntegerValue, {address(camera), address(name), value}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            return onParameter(library, camera, name, [&](CameraParameter& parameter) -> Access {
                return parameter.setInteger(value);
            });
        });
}

int32_t Ocm_getIntegerValue(OcmCameraHandle camera, const char* name, int64_t* value) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::GetIntegerValue, {address(camera), address(name), address(value)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            if (value == nullptr) return OCM_ERR_INVALID_ARGUMENT;
            return onParameter(library, camera, name, [&](CameraParameter& parameter) -> Access {
                return parameter.getInteger(*value);
            });
        });
}

int32_t Ocm_setBooleanValue(OcmCameraHandle camera, const char* name, int32_t value) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::SetBooleanValue, {address(camera), address(name), value}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            return onParameter(library, camera, name, [&](CameraParameter& parameter) -> Access {
                return parameter.setBoolean(value != 0);
            });
        });
}

int32_t Ocm_getBooleanValue(OcmCameraHandle camera, const char* name, int32_t* value) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::GetBooleanValue, {address(camera), address(name), address(value)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            if (value == nullptr) return OCM_ERR_INVALID_ARGUMENT;
            return onParameter(library, camera, name, [&](CameraParameter& parameter) -> Access {
                bool truth = false;
                const Access access = parameter.getBoolean(truth);
                if (access == Access::Ok) *value = truth ? 1 : 0;
                return access;
            });
        });
}

int32_t Ocm_setFloatValue(OcmCameraHandle camera, const char* name, double value) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::SetFloatValue, {address(camera), address(name), static_cast<int64_t>(value)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            recordWrittenText(library, ocmsim::SetFloatValue, name, std::to_string(value));
            return onParameter(library, camera, name, [&](CameraParameter& parameter) -> Access {
                return parameter.setFloat(value);
            });
        });
}

int32_t Ocm_getFloatValue(OcmCameraHandle camera, const char* name, double* value) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::GetFloatValue, {address(camera), address(name), address(value)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            if (value == nullptr) return OCM_ERR_INVALID_ARGUMENT;
            return onParameter(library, camera, name, [&](CameraParameter& parameter) -> Access {
                return parameter.getFloat(*value);
            });
        });
}

int32_t Ocm_setStringValue(OcmCameraHandle camera, const char* name, const char* value) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::SetStringValue, {address(camera), address(name), address(value)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            if (value == nullptr) return OCM_ERR_INVALID_ARGUMENT;
            recordWrittenText(library, ocmsim::SetStringValue, name, value);
            return onParameter(library, camera, name, [&](CameraParameter& parameter) -> Access {
                return parameter.setString(value);
            });
        });
}

int32_t Ocm_getStringValue(OcmCameraHandle camera, const char* name, const char** value) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::GetStringValue, {address(camera), address(name), address(value)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            return readText(library, camera, name, value, CameraParameter::Kind::String);
        });
}

int32_t Ocm_setEnumerationValue(OcmCameraHandle camera, const char* name, const char* entry) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::SetEnumerationValue, {address(camera), address(name), address(entry)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            if (entry == nullptr) return OCM_ERR_INVALID_ARGUMENT;
            recordWrittenText(library, ocmsim::SetEnumerationValue, name, entry);
            return onParameter(library, camera, name, [&](CameraParameter& parameter) -> Access {
                return parameter.setEntry(entry);
            });
        });
}

int32_t Ocm_getEnumerationValue(OcmCameraHandle camera, const char* name, const char** entry) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::GetEnumerationValue, {address(camera), address(name), address(entry)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            return readText(library, camera, name, entry, CameraParameter::Kind::Enumeration);
        });
}

int32_t Ocm_executeCommand(OcmCameraHandle camera, const char* name) {
    return OcmExportGuard::run<int32_t>(
        ocmsim::ExecuteCommand, {address(camera), address(name)}, name,
        [&](OcmSimLibrary& library) -> int32_t {
            if (name == nullptr) return OCM_ERR_INVALID_ARGUMENT;
            SimCamera* simCamera = nullptr;
            if (const int32_t status = library.connectedCamera(camera, simCamera)) return status;
            return ocmsim::accessStatus(simCamera->execute(name));
        });
}
