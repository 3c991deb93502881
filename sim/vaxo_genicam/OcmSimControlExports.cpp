// The simulator's control interface for tests (vaxo_genicam_sim.h), exported by name.

#include <cstring>
#include <mutex>
#include <string>

#include "sim/include/vaxo_genicam.h"
#include "sim/include/vaxo_genicam_sim.h"
#include "sim/vaxo_genicam/OcmSimLibrary.h"

#define OCMSIM_EXPORT extern "C" __attribute__((visibility("default")))

using ocmsim::OcmSimLibrary;

namespace {

// Runs a control under the library's lock; an exception becomes OCM_ERR_INTERNAL.
template <typename Body>
int32_t control(Body&& body) {
    OcmSimLibrary& library = OcmSimLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex());
    try {
        return body(library);
    } catch (...) {
        return OCM_ERR_INTERNAL;
    }
}

int32_t copyText(const std::string& text, char* buffer, uint32_t* length) {
    if (length == nullptr) return OCM_ERR_INVALID_ARGUMENT;
    const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
    if (buffer == nullptr || *length < needed) {
        *length = needed;
        return OCM_ERR_NOT_ENOUGH_MEMORY;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *length = needed;
    return OCM_OK;
}

}  // namespace

OCMSIM_EXPORT int32_t OcmSim_injectFailure(const char* operation, int32_t status, int32_t always) {
    return control([&](OcmSimLibrary& library) -> int32_t {
        return library.calls().inject(operation, status, always != 0) ? OCM_OK
                                                                      : OCM_ERR_INVALID_ARGUMENT;
    });
}

OCMSIM_EXPORT void OcmSim_clearInjections(void) {
    control([](OcmSimLibrary& library) -> int32_t {
        library.calls().clearInjections();
        return OCM_OK;
    });
}

OCMSIM_EXPORT int32_t OcmSim_setCameraFault(uint32_t board, uint32_t port, uint32_t camera,
                                            int32_t fault) {
    return control([&](OcmSimLibrary& library) -> int32_t {
        camsim::SimCamera* simCamera = library.machine().camera(board, port, camera);
        if (simCamera == nullptr || fault < OCMSIM_FAULT_NONE || fault > OCMSIM_FAULT_NULL_NAME) {
            return OCM_ERR_INVALID_ARGUMENT;
        }
        simCamera->fault = static_cast<camsim::CameraFault>(fault);
        return OCM_OK;
    });
}

OCMSIM_EXPORT void OcmSim_reset(void) {
    control([](OcmSimLibrary& library) -> int32_t {
        library.reset();
        return OCM_OK;
    });
}

OCMSIM_EXPORT int32_t OcmSim_getLiveCounts(OcmSimLiveCounts* counts) {
    return control([&](OcmSimLibrary& library) -> int32_t {
        if (counts == nullptr) return OCM_ERR_INVALID_ARGUMENT;
        *counts = OcmSimLiveCounts{library.libraryHandles(), library.cameraHandles(), 0, 0};
        library.machine().forEachCamera([&](const camsim::SimCamera& camera) {
            counts->connectedCameras += camera.connected ? 1 : 0;
            counts->acquiringCameras += camera.acquiring ? 1 : 0;
        });
        return OCM_OK;
    });
}

OCMSIM_EXPORT int32_t OcmSim_cameraCount(uint32_t board, uint32_t port) {
    return control([&](OcmSimLibrary& library) -> int32_t {
        camsim::BoardCameras* cameras = library.machine().board(board);
        if (cameras == nullptr || port >= cameras->ports.size()) return OCM_ERR_INVALID_PORT;
        return static_cast<int32_t>(cameras->ports[port].size());
    });
}

OCMSIM_EXPORT int32_t OcmSim_getCameraState(uint32_t board, uint32_t port, uint32_t camera,
                                            OcmSimCameraState* state) {
    return control([&](OcmSimLibrary& library) -> int32_t {
        const camsim::SimCamera* simCamera = library.machine().camera(board, port, camera);
        if (simCamera == nullptr || state == nullptr) return OCM_ERR_INVALID_ARGUMENT;
        *state = OcmSimCameraState{simCamera->fetched, simCamera->connected, simCamera->acquiring,
                                   simCamera->connectCalls, simCamera->commandsExecuted};
        return OCM_OK;
    });
}

OCMSIM_EXPORT int32_t OcmSim_getParameter(uint32_t board, uint32_t port, uint32_t camera,
                                          const char* name, char* buffer, uint32_t* length) {
    return control([&](OcmSimLibrary& library) -> int32_t {
        camsim::SimCamera* simCamera = library.machine().camera(board, port, camera);
        if (simCamera == nullptr || name == nullptr) return OCM_ERR_INVALID_ARGUMENT;
        const camsim::CameraParameter* parameter = simCamera->parameter(name);
        if (parameter == nullptr) return OCM_ERR_UNKNOWN_PARAMETER;
        return copyText(parameter->valueText(), buffer, length);
    });
}

OCMSIM_EXPORT const char* OcmSim_operationName(int32_t index) {
    OcmSimLibrary& library = OcmSimLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex());
    return library.calls().name(index);
}

OCMSIM_EXPORT int64_t OcmSim_callCount(const char* operation) {
    OcmSimLibrary& library = OcmSimLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex());
    const int64_t count = library.calls().callCount(operation);
    return count < 0 ? int64_t{OCM_ERR_INVALID_ARGUMENT} : count;
}

OCMSIM_EXPORT int32_t OcmSim_lastArguments(const char* operation, int64_t* values,
                                           int32_t capacity) {
    return control([&](OcmSimLibrary& library) -> int32_t {
        const int count = library.calls().lastArguments(operation, values, capacity);
        if (count == -1) return OCM_ERR_INVALID_ARGUMENT;
        return count < 0 ? static_cast<int32_t>(OCM_ERR_NOT_DISCOVERED) : count;
    });
}

OCMSIM_EXPORT int32_t OcmSim_lastText(const char* operation, char* buffer, uint32_t* length) {
    return control([&](OcmSimLibrary& library) -> int32_t {
        std::string text;
        if (!library.calls().lastText(operation, text)) return OCM_ERR_INVALID_ARGUMENT;
        return copyText(text, buffer, length);
    });
}
