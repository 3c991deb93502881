#pragma once
// Control interface of the simulated GenICam camera library "vaxo_genicam", for tests only.
// Exported by name from the same library as the operations; the real library has none of these
// names.
//
// Cameras are addressed by board index, camera port and camera number on that port (from 0), as
// the boards file lists them; the library itself offers the first camera of each port. Operations
// are named by their role names ("Ocm_open").

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Faults of one camera (also the "fault" texts of the boards file).
enum {
    OCMSIM_FAULT_NONE = 0,
    OCMSIM_FAULT_CANNOT_FETCH = 1,    // "cannotFetch": Ocm_getCamera answers no camera
    OCMSIM_FAULT_CANNOT_CONNECT = 2,  // "cannotConnect": Ocm_connectCamera answers refused
    OCMSIM_FAULT_NO_INFO = 3,         // "noInfo": Ocm_getCameraInfo answers null
    OCMSIM_FAULT_NULL_ID = 4,         // "nullId": the description record's first field is null
    OCMSIM_FAULT_NULL_NAME = 5,       // "nullName": the description record's name is null
};

typedef struct OcmSimCameraState {
    int32_t fetched;            // a live camera handle exists for it
    int32_t connected;          // connected through Ocm_connectCamera
    int32_t acquiring;          // "AcquisitionStart" executed and "AcquisitionStop" not since
    uint32_t connectCalls;      // Ocm_connectCamera calls that succeeded, repeated ones included
    uint32_t commandsExecuted;  // Ocm_executeCommand calls that succeeded
} OcmSimCameraState;

typedef struct OcmSimLiveCounts {
    uint64_t libraryHandles;    // opened by Ocm_open and not yet closed
    uint64_t cameraHandles;     // handed out by Ocm_getCamera and not yet released
    uint64_t connectedCameras;  // connected and not yet released
    uint64_t acquiringCameras;
} OcmSimLiveCounts;

// Makes the named operation fail with status on its next call (always = 0) or on every call until
// cleared. The failing call does nothing else: a status operation returns the status
// (Ocm_getPortCount too), Ocm_getCameraInfo returns null. Returns 0, or OCM_ERR_INVALID_ARGUMENT
// for an unknown name or status 0.
int32_t OcmSim_injectFailure(const char* operation, int32_t status, int32_t always);
void OcmSim_clearInjections(void);
int32_t OcmSim_setCameraFault(uint32_t board, uint32_t port, uint32_t camera, int32_t fault);

// Forgets every handle, camera state, call record and injection; the boards file is read again
// by the next Ocm_open. Handles given out before are unknown afterwards.
void OcmSim_reset(void);

int32_t OcmSim_getLiveCounts(OcmSimLiveCounts* counts);
int32_t OcmSim_cameraCount(uint32_t board, uint32_t port);
int32_t OcmSim_getCameraState(uint32_t board, uint32_t port, uint32_t camera,
                              OcmSimCameraState* state);
// The current value of a camera parameter as text, as EnxSim_getParameter words it.
int32_t OcmSim_getParameter(uint32_t board, uint32_t port, uint32_t camera, const char* name,
                            char* buffer, uint32_t* length);

// The role name of the index-th operation (from 0), or null past the last one: every name the
// call records and injections accept.
const char* OcmSim_operationName(int32_t index);
int64_t OcmSim_callCount(const char* operation);
int32_t OcmSim_lastArguments(const char* operation, int64_t* values, int32_t capacity);
int32_t OcmSim_lastText(const char* operation, char* buffer, uint32_t* length);

#ifdef __cplusplus
}
#endif
