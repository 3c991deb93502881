#pragma once
// Interface of the GenICam camera library "vaxo_genicam" as its clients see it: handle types, the
// camera description record, the status codes and the operations. The library works on a board
// through the grabber handle of the applet loaded on it (rvlib5.h). Clients do not link against
// the library and do not look operations up by name: every operation is reached through its
// ordinal (OCM_ORDINAL_*). The Ocm_*_fn types give each ordinal its role name and argument order.
//
// Texts the library hands out (string and enumeration values, the description record) are owned
// by the library: a value text stays valid until the parameter is written again or the library
// handle is closed, a description record until the library handle is closed.

#include <stdint.h>

#include "sim/include/rvlib5.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OcmLibraryRecord* OcmLibraryHandle;  // the library opened on one board's grabber
typedef struct OcmCameraRecord* OcmCameraHandle;    // the camera of one camera port

// Description record of a camera. The first two fields are always set for a camera the library
// describes; the others may be null.
typedef struct OcmCameraInfo {
    const char* id;      // unique device id, NUL-terminated
    const char* name;    // model name, NUL-terminated
    const char* vendor;  // NUL-terminated
    const char* serialNumber;
} OcmCameraInfo;

// Statuses: 0 is success, every failure is negative.
enum {
    OCM_OK = 0,
    OCM_ERR_INVALID_ARGUMENT = -3001,   // a null pointer or a value the operation cannot take
    OCM_ERR_INVALID_GRABBER = -3002,    // not a grabber handle of the frame-grabber library
    OCM_ERR_OPEN_FAILED = -3003,        // the board behind the grabber cannot be opened
    OCM_ERR_INVALID_HANDLE = -3004,     // not a live library or camera handle
    OCM_ERR_INVALID_PORT = -3005,       // no camera port with that index
    OCM_ERR_DISCOVERY_FAILED = -3006,   // discovery failed
    OCM_ERR_NO_CAMERA = -3007,          // no camera on the port, or it cannot be reached
    OCM_ERR_CONNECT_FAILED = -3008,     // the camera refused the connection
    OCM_ERR_NOT_CONNECTED = -3009,      // the operation needs a connected camera
    OCM_ERR_UNKNOWN_PARAMETER = -3011,  // the camera has no parameter of that name
    OCM_ERR_WRONG_TYPE = -3012,         // the parameter is of another type
    OCM_ERR_OUT_OF_RANGE = -3013,       // the value lies outside the parameter's range
    OCM_ERR_INVALID_ENTRY = -3014,      // the enumeration has no entry of that name
    OCM_ERR_ACCESS_DENIED = -3015,      // the parameter cannot be written
    OCM_ERR_ACQUISITION_STATE = -3016,  // acquisition is already running, or not running
    OCM_ERR_NOT_ENOUGH_MEMORY = -3017,  // the library ran out of memory
    OCM_ERR_INTERNAL = -3018,           // an unexpected failure inside the library
    OCM_ERR_NOT_DISCOVERED = -3019,     // ports or cameras were asked for before any discovery
};

// Ordinals of the operations.
enum OcmOrdinal {
    OCM_ORDINAL_OPEN = 1,
    OCM_ORDINAL_CLOSE = 2,
    OCM_ORDINAL_DISCOVER = 3,
    OCM_ORDINAL_GET_CAMERA_INFO = 5,
    OCM_ORDINAL_CONNECT_CAMERA = 7,
    OCM_ORDINAL_GET_PORT_COUNT = 25,
    OCM_ORDINAL_GET_CAMERA = 26,
    OCM_ORDINAL_SET_INTEGER_VALUE = 31,
    OCM_ORDINAL_GET_INTEGER_VALUE = 32,
    OCM_ORDINAL_SET_BOOLEAN_VALUE = 33,
    OCM_ORDINAL_GET_BOOLEAN_VALUE = 34,
    OCM_ORDINAL_SET_FLOAT_VALUE = 35,
    OCM_ORDINAL_GET_FLOAT_VALUE = 36,
    OCM_ORDINAL_SET_STRING_VALUE = 37,
    OCM_ORDINAL_GET_STRING_VALUE = 38,
    OCM_ORDINAL_SET_ENUMERATION_VALUE = 39,
    OCM_ORDINAL_EXECUTE_COMMAND = 41,
    OCM_ORDINAL_GET_ENUMERATION_VALUE = 43,
};

// Opens the library on the board that the grabber belongs to; flags 0. The handle is written on
// success.
typedef int32_t Ocm_open_fn(RvGrabber* grabber, int32_t flags, OcmLibraryHandle* library);
// Closes the library handle: its cameras are disconnected and their handles released.
typedef int32_t Ocm_close_fn(OcmLibraryHandle library);
// Searches every camera port for cameras: at most maxCameras, waiting up to timeoutMs; flags 0.
typedef int32_t Ocm_discover_fn(OcmLibraryHandle library, int32_t maxCameras, int32_t timeoutMs,
                                int32_t flags);
// Number of camera ports of the board; negative: a status.
typedef int32_t Ocm_getPortCount_fn(OcmLibraryHandle library);
// The camera of the port as the last discovery found it. The same camera answers the same handle
// until the library handle is closed.
typedef int32_t Ocm_getCamera_fn(OcmLibraryHandle library, uint32_t port, OcmCameraHandle* camera);
// The camera's description record; null when the library has none.
typedef const OcmCameraInfo* Ocm_getCameraInfo_fn(OcmCameraHandle camera);
// Connects the camera; connecting a connected camera succeeds and changes nothing.
typedef int32_t Ocm_connectCamera_fn(OcmCameraHandle camera);
typedef int32_t Ocm_setIntegerValue_fn(OcmCameraHandle camera, const char* name, int64_t value);
typedef int32_t Ocm_getIntegerValue_fn(OcmCameraHandle camera, const char* name, int64_t* value);
// Any non-zero value is true.
typedef int32_t Ocm_setBooleanValue_fn(OcmCameraHandle camera, const char* name, int32_t value);
typedef int32_t Ocm_getBooleanValue_fn(OcmCameraHandle camera, const char* name, int32_t* value);
typedef int32_t Ocm_setFloatValue_fn(OcmCameraHandle camera, const char* name, double value);
typedef int32_t Ocm_getFloatValue_fn(OcmCameraHandle camera, const char* name, double* value);
typedef int32_t Ocm_setStringValue_fn(OcmCameraHandle camera, const char* name, const char* value);
// On success *value points to the library's NUL-terminated text; the memory *value pointed to
// before is never written.
typedef int32_t Ocm_getStringValue_fn(OcmCameraHandle camera, const char* name, const char** value);
typedef int32_t Ocm_setEnumerationValue_fn(OcmCameraHandle camera, const char* name,
                                           const char* entry);
// On success *entry points to the library's text of the current entry name.
typedef int32_t Ocm_getEnumerationValue_fn(OcmCameraHandle camera, const char* name,
                                           const char** entry);
typedef int32_t Ocm_executeCommand_fn(OcmCameraHandle camera, const char* name);

#ifdef __cplusplus
}
#endif
