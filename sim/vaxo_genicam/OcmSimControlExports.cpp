// The simulator's control interface for tests (vaxo_genicam_sim.h), exported by name: the
// controls both camera libraries share.

#include <cstdint>

#include "sim/cameras/CameraSimControls.h"
#include "sim/cameras/OrdinalExport.h"
#include "sim/include/vaxo_genicam.h"
#include "sim/include/vaxo_genicam_sim.h"
#include "sim/vaxo_genicam/OcmSimLibrary.h"

using ocmsim::OcmSimLibrary;

namespace {

using Controls = camsim::CameraSimControls<OcmSimLibrary>;

}  // namespace

// Forwards unchanged to the control code that both camera libraries share, with the operation
// given by its export name, such as "Ocm_open" from the list in OcmSimLibrary.cpp.
CAMSIM_CONTROL_EXPORT int32_t OcmSim_injectFailure(const char* operation, int32_t status,
                                                   int32_t always) {
    return Controls::injectFailure(operation, status, always);
}

CAMSIM_CONTROL_EXPORT void OcmSim_clearInjections(void) { Controls::clearInjections(); }

CAMSIM_CONTROL_EXPORT int32_t OcmSim_setCameraFault(uint32_t board, uint32_t port, uint32_t camera,
                                                    int32_t fault) {
    // Unlike the other controls, this one also hands the shared code this library's
    // OCMSIM_FAULT_NULL_NAME code; a null-name fault shows in describe(), which leaves the info's
    // name null.
    return Controls::setCameraFault(board, port, camera, fault, OCMSIM_FAULT_NULL_NAME);
}

CAMSIM_CONTROL_EXPORT void OcmSim_reset(void) { Controls::reset(); }

CAMSIM_CONTROL_EXPORT int32_t OcmSim_getLiveCounts(OcmSimLiveCounts* counts) {
    // The count of open library handles comes through a member pointer to libraryHandles, which
    // answers the size of the library's set of live handles.
    return Controls::liveCounts(counts, &OcmSimLibrary::libraryHandles);
}

CAMSIM_CONTROL_EXPORT int32_t OcmSim_cameraCount(uint32_t board, uint32_t port) {
    return Controls::cameraCount(board, port);
}

CAMSIM_CONTROL_EXPORT int32_t OcmSim_getCameraState(uint32_t board, uint32_t port, uint32_t camera,
                                                    OcmSimCameraState* state) {
    // The lambda only copies state; the board, port and camera indices are resolved to a SimCamera
    // by onCamera.
    return Controls::onCamera(
        board, port, camera, [&](OcmSimLibrary&, camsim::SimCamera& simCamera) {
            // A null destination gives OCM_ERR_INVALID_ARGUMENT and nothing is copied.
            if (state == nullptr) return OCM_ERR_INVALID_ARGUMENT;
            *state = OcmSimCameraState{simCamera.fetched, simCamera.connected, simCamera.acquiring,
                                       simCamera.connectCalls, simCamera.commandsExecuted};
            return OCM_OK;
        });
}

CAMSIM_CONTROL_EXPORT int32_t OcmSim_getParameter(uint32_t board, uint32_t port, uint32_t camera,
                                                  const char* name, char* buffer,
                                                  uint32_t* length) {
    return Controls::getParameter(board, port, camera, name, buffer, length);
}

// The index follows the order of operationNames() in OcmSimLibrary.cpp, which matches the
// Operation enum; for example, 4 is "Ocm_connectCamera".
CAMSIM_CONTROL_EXPORT const char* OcmSim_operationName(int32_t index) {
    return Controls::operationName(index);
}

CAMSIM_CONTROL_EXPORT int64_t OcmSim_callCount(const char* operation) {
    return Controls::callCount(operation);
}

CAMSIM_CONTROL_EXPORT int32_t OcmSim_lastArguments(const char* operation, int64_t* values,
                                                   int32_t capacity) {
    return Controls::lastArguments(operation, values, capacity);
}

CAMSIM_CONTROL_EXPORT int32_t OcmSim_lastText(const char* operation, char* buffer,
                                              uint32_t* length) {
    return Controls::lastText(operation, buffer, length);
}
