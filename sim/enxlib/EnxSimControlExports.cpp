// The simulator's control interface for tests (enxlib_sim.h), exported by name: the controls both
// camera libraries share, and the GigE library's port faults and action commands.

#include <cstdint>

#include "sim/cameras/CameraSimControls.h"
#include "sim/cameras/OrdinalExport.h"
#include "sim/enxlib/EnxSimLibrary.h"
#include "sim/include/enxlib.h"
#include "sim/include/enxlib_sim.h"

using enxsim::EnxSimLibrary;

namespace {

using Controls = camsim::CameraSimControls<EnxSimLibrary>;

}  // namespace

CAMSIM_CONTROL_EXPORT int32_t EnxSim_injectFailure(const char* operation, int32_t status,
                                                   int32_t always) {
    // Enx_getErrorDescription is still recorded, but injecting a failure into it is refused with
    // the library's invalid-argument status.
    return Controls::injectFailure(operation, status, always, "Enx_getErrorDescription");
}

CAMSIM_CONTROL_EXPORT void EnxSim_clearInjections(void) { Controls::clearInjections(); }

CAMSIM_CONTROL_EXPORT int32_t EnxSim_setCameraFault(uint32_t board, uint32_t port, uint32_t camera,
                                                    int32_t fault) {
    // Camera faults above ENXSIM_FAULT_NO_INFO, like negative ones, are refused with the library's
    // invalid-argument status.
    return Controls::setCameraFault(board, port, camera, fault, ENXSIM_FAULT_NO_INFO);
}

CAMSIM_CONTROL_EXPORT int32_t EnxSim_setPortFault(uint32_t board, uint32_t port, int32_t fault) {
    // machine() loads the boards file if needed, so a fault can be set before any board is opened.
    // However, openBoard reloads the machine whenever no board is open, which drops port and
    // camera faults set before that open.
    return Controls::run([&](EnxSimLibrary& library) -> int32_t {
        camsim::BoardCameras* cameras = library.machine().board(board);
        // Only faults from ENXSIM_PORT_FAULT_NONE through ENXSIM_PORT_FAULT_NEGATIVE_COUNT are
        // accepted, and they are cast straight to PortFault.
        if (cameras == nullptr || port >= cameras->ports.size() || fault < ENXSIM_PORT_FAULT_NONE ||
            fault > ENXSIM_PORT_FAULT_NEGATIVE_COUNT) {
            return ENX_ERR_INVALID_ARGUMENT;
        }
        cameras->portFaults[port] = static_cast<camsim::PortFault>(fault);
        return ENX_OK;
    });
}

CAMSIM_CONTROL_EXPORT void EnxSim_reset(void) { Controls::reset(); }

CAMSIM_CONTROL_EXPORT int32_t EnxSim_getLiveCounts(EnxSimLiveCounts* counts) {
    // Open board handles are what own cameras in this library, so the counts record starts with
    // boardHandles, then the live camera handles, then the connected and acquiring cameras.
    return Controls::liveCounts(counts, &EnxSimLibrary::boardHandles);
}

CAMSIM_CONTROL_EXPORT int32_t EnxSim_cameraCount(uint32_t board, uint32_t port) {
    // Gives the cameras configured on the port, ignoring discovery and port faults, or the
    // library's invalid-port status for an unknown board or port.
    return Controls::cameraCount(board, port);
}

CAMSIM_CONTROL_EXPORT int32_t EnxSim_getCameraState(uint32_t board, uint32_t port, uint32_t camera,
                                                    EnxSimCameraState* state) {
    return Controls::onCamera(
        board, port, camera, [&](EnxSimLibrary&, camsim::SimCamera& simCamera) {
            // The camera is checked first, so an unknown camera is reported even when state is
            // null.
            if (state == nullptr) return ENX_ERR_INVALID_ARGUMENT;
            *state = EnxSimCameraState{simCamera.fetched, simCamera.connected, simCamera.acquiring,
                                       static_cast<uint32_t>(simCamera.actionCommands().size()),
                                       simCamera.commandsExecuted};
            return ENX_OK;
        });
}

CAMSIM_CONTROL_EXPORT int32_t EnxSim_getParameter(uint32_t board, uint32_t port, uint32_t camera,
                                                  const char* name, char* buffer,
                                                  uint32_t* length) {
    return Controls::getParameter(board, port, camera, name, buffer, length);
}

CAMSIM_CONTROL_EXPORT int32_t EnxSim_getActionCommand(uint32_t board, uint32_t port,
                                                      uint32_t camera, uint32_t index,
                                                      EnxSimActionCommand* command) {
    return Controls::onCamera(
        board, port, camera, [&](EnxSimLibrary&, camsim::SimCamera& simCamera) {
            // Indexes count from 0 in the order the camera received the commands; an index at or
            // past that count is an invalid argument.
            if (command == nullptr || index >= simCamera.actionCommands().size()) {
                return ENX_ERR_INVALID_ARGUMENT;
            }
            const camsim::ActionCommand& received = simCamera.actionCommands()[index];
            *command = EnxSimActionCommand{received.targets, received.deviceKey, received.groupKey,
                                           received.groupMask, received.acceptedGroup};
            return ENX_OK;
        });
}

CAMSIM_CONTROL_EXPORT const char* EnxSim_operationName(int32_t index) {
    return Controls::operationName(index);
}

CAMSIM_CONTROL_EXPORT int64_t EnxSim_callCount(const char* operation) {
    // A negative count from the call log, for an unknown operation, becomes the invalid-argument
    // status widened to int64.
    return Controls::callCount(operation);
}

CAMSIM_CONTROL_EXPORT int32_t EnxSim_lastArguments(const char* operation, int64_t* values,
                                                   int32_t capacity) {
    // A result of -1 becomes invalid argument and any other negative result becomes the library's
    // not-discovered status; otherwise the number of values is returned.
    return Controls::lastArguments(operation, values, capacity);
}

CAMSIM_CONTROL_EXPORT int32_t EnxSim_lastText(const char* operation, char* buffer,
                                              uint32_t* length) {
    // Follows copyText's rule: when buffer is null or too small, *length receives the size needed,
    // including the NUL.
    return Controls::lastText(operation, buffer, length);
}
