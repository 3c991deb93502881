#pragma once
// Control interface of the simulated GigE camera library "enxlib", for tests only. Exported by
// name from the same library as the operations; the real library has none of these names.
//
// Cameras are addressed by board index, camera port and camera number on that port (from 0), as
// the boards file lists them. Operations are named by their role names ("Enx_initBoard").

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Faults of one camera (also the "fault" texts of the boards file).
enum {
    ENXSIM_FAULT_NONE = 0,
    ENXSIM_FAULT_CANNOT_FETCH = 1,    // "cannotFetch": Enx_getCameraByIndex answers not found
    ENXSIM_FAULT_CANNOT_CONNECT = 2,  // "cannotConnect": Enx_connectCamera answers refused
    ENXSIM_FAULT_NO_INFO = 3,         // "noInfo": Enx_getCameraInfo answers null
};

// Faults of one camera port.
enum {
    ENXSIM_PORT_FAULT_NONE = 0,
    ENXSIM_PORT_FAULT_DISCOVERY_FAILS = 1,  // "discoveryFails": a discovery that covers the port
                                            // answers ENX_ERR_DISCOVERY_FAILED
    ENXSIM_PORT_FAULT_NEGATIVE_COUNT = 2,   // "negativeCount": Enx_getCameraCount of the port
                                            // answers ENX_ERR_DISCOVERY_FAILED
};

typedef struct EnxSimCameraState {
    int32_t fetched;    // a live camera handle exists for it
    int32_t connected;  // connected through Enx_connectCamera
    int32_t acquiring;  // started and not stopped
    uint32_t actionCommandsReceived;
    uint32_t commandsExecuted;  // Enx_executeCommand calls that succeeded
} EnxSimCameraState;

// One action command as a camera received it.
typedef struct EnxSimActionCommand {
    uint32_t targets;
    uint32_t deviceKey;
    uint32_t groupKey;
    uint32_t groupMask;
    int32_t acceptedGroup;  // the action group whose keys matched, -1 when none did
} EnxSimActionCommand;

typedef struct EnxSimLiveCounts {
    uint64_t boards;            // opened by Enx_initBoard and not yet freed
    uint64_t cameraHandles;     // handed out by Enx_getCameraByIndex and not yet released
    uint64_t connectedCameras;  // connected and not yet disconnected
    uint64_t acquiringCameras;  // started and not yet stopped
} EnxSimLiveCounts;

// Makes the named operation fail with status on its next call (always = 0) or on every call until
// cleared. The failing call does nothing else: a status operation returns the status
// (Enx_getCameraCount too), Enx_getCameraInfo returns null, Enx_getErrorDescription is not
// injectable. Returns 0, or ENX_ERR_INVALID_ARGUMENT for an unknown name or status 0.
int32_t EnxSim_injectFailure(const char* operation, int32_t status, int32_t always);
void EnxSim_clearInjections(void);
int32_t EnxSim_setCameraFault(uint32_t board, uint32_t port, uint32_t camera, int32_t fault);
int32_t EnxSim_setPortFault(uint32_t board, uint32_t port, int32_t fault);

// Forgets every board, handle, camera state, call record and injection; the boards file is read
// again by the next Enx_initBoard. Handles given out before are unknown afterwards.
void EnxSim_reset(void);

int32_t EnxSim_getLiveCounts(EnxSimLiveCounts* counts);
// Number of cameras the boards file gives the port; negative for an unknown board or port.
int32_t EnxSim_cameraCount(uint32_t board, uint32_t port);
int32_t EnxSim_getCameraState(uint32_t board, uint32_t port, uint32_t camera,
                              EnxSimCameraState* state);
// The current value of a camera parameter as text: integers in decimal, floats in the shortest
// form that reads back exactly, booleans "true"/"false", strings and enumeration entries as they
// stand, commands the number of times they were executed. NUL-terminated into buffer of *length
// bytes; *length becomes the size with the NUL, or the size needed with ENX_ERR_NOT_ENOUGH_MEMORY.
int32_t EnxSim_getParameter(uint32_t board, uint32_t port, uint32_t camera, const char* name,
                            char* buffer, uint32_t* length);
// The index-th action command (from 0, in arrival order) the camera received.
int32_t EnxSim_getActionCommand(uint32_t board, uint32_t port, uint32_t camera, uint32_t index,
                                EnxSimActionCommand* command);

// The role name of the index-th operation (from 0), or null past the last one: every name the
// call records and injections accept (Enx_getErrorDescription is recorded but not injectable).
const char* EnxSim_operationName(int32_t index);
// Calls of the named operation since the library was loaded or reset; negative for an unknown
// name.
int64_t EnxSim_callCount(const char* operation);
// The integer arguments of its last call in argument order (handles and pointers as addresses,
// doubles truncated), at most capacity of them. Returns their number, or a negative status when
// the name is unknown or it was never called.
int32_t EnxSim_lastArguments(const char* operation, int64_t* values, int32_t capacity);
// The text argument of its last call (parameter name; for writes of texts, "name=value").
int32_t EnxSim_lastText(const char* operation, char* buffer, uint32_t* length);

#ifdef __cplusplus
}
#endif
