// The simulator's control interface for tests (enxlib_sim.h), exported by name.

#include <cstring>
#include <mutex>
#include <string>

#include "sim/enxlib/EnxSimLibrary.h"
#include "sim/include/enxlib.h"
#include "sim/include/enxlib_sim.h"

#define ENXSIM_EXPORT extern "C" __attribute__((visibility("default")))

using enxsim::EnxSimLibrary;

namespace {

// Runs a control under the library's lock; an exception becomes ENX_ERR_INTERNAL.
template <typename Body>
int32_t control(Body&& body) {
    EnxSimLibrary& library = EnxSimLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex());
    try {
        return body(library);
    } catch (...) {
        return ENX_ERR_INTERNAL;
    }
}

int32_t copyText(const std::string& text, char* buffer, uint32_t* length) {
    if (length == nullptr) return ENX_ERR_INVALID_ARGUMENT;
    const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
    if (buffer == nullptr || *length < needed) {
        *length = needed;
        return ENX_ERR_NOT_ENOUGH_MEMORY;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *length = needed;
    return ENX_OK;
}

}  // namespace

ENXSIM_EXPORT int32_t EnxSim_injectFailure(const char* operation, int32_t status, int32_t always) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        if (operation != nullptr && std::strcmp(operation, "Enx_getErrorDescription") == 0) {
            return ENX_ERR_INVALID_ARGUMENT;
        }
        return library.calls().inject(operation, status, always != 0) ? ENX_OK
                                                                      : ENX_ERR_INVALID_ARGUMENT;
    });
}

ENXSIM_EXPORT void EnxSim_clearInjections(void) {
    control([](EnxSimLibrary& library) -> int32_t {
        library.calls().clearInjections();
        return ENX_OK;
    });
}

ENXSIM_EXPORT int32_t EnxSim_setCameraFault(uint32_t board, uint32_t port, uint32_t camera,
                                            int32_t fault) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        camsim::SimCamera* simCamera = library.machine().camera(board, port, camera);
        if (simCamera == nullptr || fault < ENXSIM_FAULT_NONE || fault > ENXSIM_FAULT_NO_INFO) {
            return ENX_ERR_INVALID_ARGUMENT;
        }
        simCamera->fault = static_cast<camsim::CameraFault>(fault);
        return ENX_OK;
    });
}

ENXSIM_EXPORT int32_t EnxSim_setPortFault(uint32_t board, uint32_t port, int32_t fault) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        camsim::BoardCameras* cameras = library.machine().board(board);
        if (cameras == nullptr || port >= cameras->ports.size() || fault < ENXSIM_PORT_FAULT_NONE ||
            fault > ENXSIM_PORT_FAULT_NEGATIVE_COUNT) {
            return ENX_ERR_INVALID_ARGUMENT;
        }
        cameras->portFaults[port] = static_cast<camsim::PortFault>(fault);
        return ENX_OK;
    });
}

ENXSIM_EXPORT void EnxSim_reset(void) {
    control([](EnxSimLibrary& library) -> int32_t {
        library.reset();
        return ENX_OK;
    });
}

ENXSIM_EXPORT int32_t EnxSim_getLiveCounts(EnxSimLiveCounts* counts) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        if (counts == nullptr) return ENX_ERR_INVALID_ARGUMENT;
        *counts = EnxSimLiveCounts{library.boardHandles(), library.cameraHandles(), 0, 0};
        library.machine().forEachCamera([&](const camsim::SimCamera& camera) {
            counts->connectedCameras += camera.connected ? 1 : 0;
            counts->acquiringCameras += camera.acquiring ? 1 : 0;
        });
        return ENX_OK;
    });
}

ENXSIM_EXPORT int32_t EnxSim_cameraCount(uint32_t board, uint32_t port) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        camsim::BoardCameras* cameras = library.machine().board(board);
        if (cameras == nullptr || port >= cameras->ports.size()) return ENX_ERR_INVALID_PORT;
        return static_cast<int32_t>(cameras->ports[port].size());
    });
}

ENXSIM_EXPORT int32_t EnxSim_getCameraState(uint32_t board, uint32_t port, uint32_t camera,
                                            EnxSimCameraState* state) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        const camsim::SimCamera* simCamera = library.machine().camera(board, port, camera);
        if (simCamera == nullptr || state == nullptr) return ENX_ERR_INVALID_ARGUMENT;
        *state = EnxSimCameraState{simCamera->fetched, simCamera->connected, simCamera->acquiring,
                                   static_cast<uint32_t>(simCamera->actionCommands().size()),
                                   simCamera->commandsExecuted};
        return ENX_OK;
    });
}

ENXSIM_EXPORT int32_t EnxSim_getParameter(uint32_t board, uint32_t port, uint32_t camera,
                                          const char* name, char* buffer, uint32_t* length) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        camsim::SimCamera* simCamera = library.machine().camera(board, port, camera);
        if (simCamera == nullptr || name == nullptr) return ENX_ERR_INVALID_ARGUMENT;
        const camsim::CameraParameter* parameter = simCamera->parameter(name);
        if (parameter == nullptr) return ENX_ERR_UNKNOWN_PARAMETER;
        return copyText(parameter->valueText(), buffer, length);
    });
}

ENXSIM_EXPORT int32_t EnxSim_getActionCommand(uint32_t board, uint32_t port, uint32_t camera,
                                              uint32_t index, EnxSimActionCommand* command) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        const camsim::SimCamera* simCamera = library.machine().camera(board, port, camera);
        if (simCamera == nullptr || command == nullptr ||
            index >= simCamera->actionCommands().size()) {
            return ENX_ERR_INVALID_ARGUMENT;
        }
        const camsim::ActionCommand& received = simCamera->actionCommands()[index];
        *command = EnxSimActionCommand{received.targets, received.deviceKey, received.groupKey,
                                       received.groupMask, received.acceptedGroup};
        return ENX_OK;
    });
}

ENXSIM_EXPORT const char* EnxSim_operationName(int32_t index) {
    EnxSimLibrary& library = EnxSimLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex());
    return library.calls().name(index);
}

ENXSIM_EXPORT int64_t EnxSim_callCount(const char* operation) {
    EnxSimLibrary& library = EnxSimLibrary::instance();
    std::lock_guard<std::mutex> lock(library.mutex());
    const int64_t count = library.calls().callCount(operation);
    return count < 0 ? int64_t{ENX_ERR_INVALID_ARGUMENT} : count;
}

ENXSIM_EXPORT int32_t EnxSim_lastArguments(const char* operation, int64_t* values,
                                           int32_t capacity) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        const int count = library.calls().lastArguments(operation, values, capacity);
        if (count == -1) return ENX_ERR_INVALID_ARGUMENT;
        return count < 0 ? static_cast<int32_t>(ENX_ERR_NOT_DISCOVERED) : count;
    });
}

ENXSIM_EXPORT int32_t EnxSim_lastText(const char* operation, char* buffer, uint32_t* length) {
    return control([&](EnxSimLibrary& library) -> int32_t {
        std::string text;
        if (!library.calls().lastText(operation, text)) return ENX_ERR_INVALID_ARGUMENT;
        return copyText(text, buffer, length);
    });
}
