#pragma once
// Interface of the GigE camera library "enxlib" as its clients see it: handle types, the camera
// description record, the status codes and the operations. Clients do not link against the
// library and do not look operations up by name: every operation is reached through its ordinal
// (ENX_ORDINAL_*). The Enx_*_fn types give each ordinal its role name and argument order.
//
// Texts the library hands out (descriptions, string and enumeration values, the description
// record) are owned by the library: a value text stays valid until the parameter is written again
// or the camera handle is released, a description record until its camera handle is released.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EnxBoardRecord* EnxBoardHandle;    // the library opened for one board
typedef struct EnxCameraRecord* EnxCameraHandle;  // one camera found on a board's camera port

// Description record of a camera; the name is the NUL-terminated text at byte offset 32.
typedef struct EnxCameraInfo {
    uint32_t version;       // 1
    uint32_t portIndex;     // camera port the camera was found on
    uint64_t macAddress;    // 48-bit MAC address of the camera
    uint32_t ipAddress;     // IPv4 address, most significant byte first
    uint32_t reserved[3];   // zero
    char name[64];          // model name, NUL-terminated
    char serialNumber[32];  // NUL-terminated
} EnxCameraInfo;

// Statuses: 0 is success, every failure is negative. Enx_getErrorDescription describes each.
enum {
    ENX_OK = 0,
    ENX_ERR_INVALID_ARGUMENT = -1001,   // a null pointer or a value the operation cannot take
    ENX_ERR_INVALID_BOARD = -1002,      // no board at that index
    ENX_ERR_BOARD_OPEN_FAILED = -1003,  // the board exists but cannot be opened
    ENX_ERR_INVALID_HANDLE = -1004,     // not a live board or camera handle of this library
    ENX_ERR_INVALID_PORT = -1005,       // no camera port with that index on the board
    ENX_ERR_DISCOVERY_FAILED = -1006,   // discovery found the network unusable
    ENX_ERR_CAMERA_NOT_FOUND = -1007,   // no camera with that number, or it cannot be reached
    ENX_ERR_CONNECT_FAILED = -1008,     // the camera refused the connection
    ENX_ERR_NOT_CONNECTED = -1009,      // the operation needs a connected camera
    ENX_ERR_ALREADY_CONNECTED = -1010,  // the camera is connected already
    ENX_ERR_UNKNOWN_PARAMETER = -1011,  // the camera has no parameter of that name
    ENX_ERR_WRONG_TYPE = -1012,         // the parameter is of another type
    ENX_ERR_OUT_OF_RANGE = -1013,       // the value lies outside the parameter's range
    ENX_ERR_INVALID_ENTRY = -1014,      // the enumeration has no entry of that name
    ENX_ERR_ACCESS_DENIED = -1015,      // the parameter cannot be written
    ENX_ERR_ACQUISITION_STATE = -1016,  // acquisition is already running, or not running
    ENX_ERR_NOT_ENOUGH_MEMORY = -1017,  // the library ran out of memory
    ENX_ERR_INTERNAL = -1018,           // an unexpected failure inside the library
    ENX_ERR_NOT_DISCOVERED = -1019,     // cameras were asked for before any discovery
};

// Arguments with a fixed meaning.
#define ENX_ALL_PORTS (-1)                  // Enx_discoverCameras: every camera port
#define ENX_ACTION_ALL_TARGETS 0xFFFFFFFFu  // Enx_sendActionCommand: every camera of the port

// Ordinals of the operations.
enum EnxOrdinal {
    ENX_ORDINAL_INIT_BOARD = 1,
    ENX_ORDINAL_FREE_BOARD = 2,
    ENX_ORDINAL_DISCOVER_CAMERAS = 3,
    ENX_ORDINAL_GET_CAMERA_COUNT = 4,
    ENX_ORDINAL_GET_CAMERA_INFO = 8,
    ENX_ORDINAL_FREE_CAMERA = 9,
    ENX_ORDINAL_CONNECT_CAMERA = 10,
    ENX_ORDINAL_DISCONNECT_CAMERA = 11,
    ENX_ORDINAL_SET_INTEGER_VALUE = 13,
    ENX_ORDINAL_GET_INTEGER_VALUE = 14,
    ENX_ORDINAL_SET_BOOLEAN_VALUE = 15,
    ENX_ORDINAL_GET_BOOLEAN_VALUE = 16,
    ENX_ORDINAL_SET_FLOAT_VALUE = 17,
    ENX_ORDINAL_GET_FLOAT_VALUE = 18,
    ENX_ORDINAL_SET_STRING_VALUE = 19,
    ENX_ORDINAL_GET_STRING_VALUE = 20,
    ENX_ORDINAL_SET_ENUMERATION_VALUE = 21,
    ENX_ORDINAL_GET_ENUMERATION_VALUE = 22,
    ENX_ORDINAL_EXECUTE_COMMAND = 23,
    ENX_ORDINAL_START_ACQUISITION = 25,
    ENX_ORDINAL_STOP_ACQUISITION = 26,
    ENX_ORDINAL_GET_ERROR_DESCRIPTION = 27,
    ENX_ORDINAL_WRITE_CAMERA_VALUE = 38,
    ENX_ORDINAL_GET_CAMERA_BY_INDEX = 44,
    ENX_ORDINAL_SEND_ACTION_COMMAND = 49,
};

// Opens the board with that index; flags 0. The handle is written on success.
typedef int32_t Enx_initBoard_fn(int32_t boardIndex, int32_t flags, EnxBoardHandle* board);
// Closes the board: every camera handle of it is released, connected cameras are disconnected.
typedef int32_t Enx_freeBoard_fn(EnxBoardHandle board);
// Searches the camera ports (ENX_ALL_PORTS or one port) for cameras, waiting up to timeoutMs.
typedef int32_t Enx_discoverCameras_fn(EnxBoardHandle board, int32_t port, int32_t timeoutMs);
// Cameras the last discovery found on the port; negative: a status.
typedef int32_t Enx_getCameraCount_fn(EnxBoardHandle board, uint32_t port);
// The handle of camera number (from 0) of the port. The same camera answers the same handle
// until that handle is released.
typedef int32_t Enx_getCameraByIndex_fn(EnxBoardHandle board, uint32_t port, uint32_t number,
                                        EnxCameraHandle* camera);
// The camera's description record; null for a handle the library does not know.
typedef const EnxCameraInfo* Enx_getCameraInfo_fn(EnxCameraHandle camera);
// Releases a camera handle (disconnecting the camera if needed). A null handle is accepted and
// does nothing.
typedef int32_t Enx_freeCamera_fn(EnxCameraHandle camera);
typedef int32_t Enx_connectCamera_fn(EnxCameraHandle camera);
typedef int32_t Enx_disconnectCamera_fn(EnxCameraHandle camera);
typedef int32_t Enx_startAcquisition_fn(EnxCameraHandle camera);
typedef int32_t Enx_stopAcquisition_fn(EnxCameraHandle camera);
// A NUL-terminated description of any status or error code; never null.
typedef const char* Enx_getErrorDescription_fn(int32_t status);
typedef int32_t Enx_setIntegerValue_fn(EnxCameraHandle camera, const char* name, int64_t value);
typedef int32_t Enx_getIntegerValue_fn(EnxCameraHandle camera, const char* name, int64_t* value);
typedef int32_t Enx_setBooleanValue_fn(EnxCameraHandle camera, const char* name, int32_t value);
typedef int32_t Enx_getBooleanValue_fn(EnxCameraHandle camera, const char* name, int32_t* value);
typedef int32_t Enx_setFloatValue_fn(EnxCameraHandle camera, const char* name, double value);
typedef int32_t Enx_getFloatValue_fn(EnxCameraHandle camera, const char* name, double* value);
typedef int32_t Enx_setStringValue_fn(EnxCameraHandle camera, const char* name, const char* value);
// On success *value points to the library's NUL-terminated text; the memory *value pointed to
// before is never written.
typedef int32_t Enx_getStringValue_fn(EnxCameraHandle camera, const char* name, const char** value);
typedef int32_t Enx_setEnumerationValue_fn(EnxCameraHandle camera, const char* name,
                                           const char* entry);
// On success *entry points to the library's text of the current entry name.
typedef int32_t Enx_getEnumerationValue_fn(EnxCameraHandle camera, const char* name,
                                           const char** entry);
typedef int32_t Enx_executeCommand_fn(EnxCameraHandle camera, const char* name);
// Writes an integer parameter from one unsigned 32-bit value; count must be 1.
typedef int32_t Enx_writeCameraValue_fn(EnxCameraHandle camera, const char* name,
                                        const uint32_t* values, uint32_t count);
// Sends an action command over the port to the targets (ENX_ACTION_ALL_TARGETS: every camera).
typedef int32_t Enx_sendActionCommand_fn(EnxBoardHandle board, uint32_t port, uint32_t targets,
                                         uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask);

#ifdef __cplusplus
}
#endif
