#pragma once
// Interface of the frame-grabber library "rvlib5" as its clients see it: types, the operations
// with their argument order, and the ids, selectors and codes that callers pass as they stand.
// Clients do not link against the library; they bind these names at run time.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RvGrabber RvGrabber;  // one applet loaded on one board
typedef struct RvMemHead RvMemHead;  // a set of user buffers registered for DMA

// Per-picture callback: picture number (negative: an error code of the acquisition), context.
typedef int (*Rv_ApcFunc)(int64_t pictureNumber, void* context);

typedef struct RvApcControl {
    uint32_t version;  // 0
    Rv_ApcFunc func;
    void* context;
    uint32_t timeout;  // milliseconds without a picture before an error is reported
    uint32_t flags;    // RV_APC_DELIVERERRORS: negative picture numbers reach func too
} RvApcControl;

enum {
    RV_OK = 0,
    RV_ERR_INVALID_PARAMETER = -2000,
    RV_ERR_NOT_AVAILABLE = -2001,
    RV_ERR_PARAMETER_NOT_IN_APPLET = -2070,
    RV_ERR_CANNOT_INIT = -2100,
    RV_ERR_INVALID_BOARD = -2101,
    RV_ERR_LIBRARY_NOT_LOADED = -2130,
    RV_ERR_INVALID_HANDLE = -2140,
    RV_ERR_INVALID_MEMORY = -2150,
    RV_ERR_NOT_ENOUGH_MEMORY = -2160,
    RV_ERR_ACQUISITION_RUNNING = -2170,
    RV_ERR_ACQUISITION_STOPPED = -2171,
    RV_ERR_INVALID_VALUE = -2180,
    RV_ERR_TIMEOUT = -2190,
    RV_ERR_INVALID_APPLET = -2200,
};

// Parameter ids.
enum {
    RV_WIDTH = 100,
    RV_HEIGHT = 200,
    RV_XOFFSET = 300,
    RV_YOFFSET = 400,
    RV_FORMAT = 700,
    RV_NR_OF_DMAS = 3050,
    RV_NR_OF_CAMPORTS = 3060,
    RV_NR_OF_PROCESSES = 3070,
    RV_DMA_PORT = 3080,
    RV_CAM_PORT = 3090,
    RV_TIMESTAMP_LONG = 22030,
};

// Library value types (Rv_setParameterWithType, property RV_PROP_TYPE).
enum {
    RV_PARAM_INT = 1,
    RV_PARAM_UINT = 2,
    RV_PARAM_INT64 = 3,
    RV_PARAM_UINT64 = 4,
    RV_PARAM_DOUBLE = 5,
    RV_PARAM_STRING = 6,
    RV_PARAM_SIZE_T = 7,
};

// Parameter properties (Rv_getParameterProperty / Rv_getParameterPropertyEx).
enum { RV_PROP_VALUE = 0, RV_PROP_TYPE = 1 };

// Pixel formats (RV_FORMAT values).
enum {
    RV_FORMAT_GRAY = 3,
    RV_FORMAT_GRAY16 = 1,
    RV_FORMAT_COL24 = 2,
    RV_FORMAT_COL32 = 4,
    RV_FORMAT_COL30 = 5,
    RV_FORMAT_COL48 = 6,
};

// System information selectors (Rv_getSystemInformation).
enum {
    RV_INFO_TIMESTAMP_FREQUENCY = 100,
    RV_INFO_BOARD_INFORMATION = 1012,
    RV_INFO_APPLET_FILE = 1300,
};

// Status selectors (Rv_getStatusEx / Rv_setStatusEx) and image selectors (Rv_getImageEx).
enum {
    RV_STATUS_LOST_FRAMES = 30,
    RV_STATUS_BLOCKED_BUFFERS = 40,
    RV_STATUS_UNBLOCK = 512,
    RV_IMAGE_BUFFER_NUMBER = 220,
};

enum { RV_ACQ_BLOCKING = 2, RV_APC_DELIVERERRORS = 32 };

int Rv_InitLibraries(const char* directory);
void Rv_FreeLibraries(void);
RvGrabber* Rv_InitEx(const char* appletFile, unsigned int boardIndex, int flags);
RvGrabber* Rv_InitConfigEx(const char* configFile, unsigned int boardIndex, int flags);
int Rv_FreeGrabber(RvGrabber* grabber);
int Rv_getBoardType(int boardIndex);
const char* Rv_getBoardNameByType(int boardType, int shortName);
int Rv_getSystemInformation(RvGrabber* grabber, int selector, int propertyId, int argument,
                            char* buffer, unsigned int* bufferLength);
int Rv_getParameter(RvGrabber* grabber, int parameter, void* value, unsigned int dma);
int Rv_setParameter(RvGrabber* grabber, int parameter, const void* value, unsigned int dma);
int Rv_getParameterWithType(RvGrabber* grabber, int parameter, void* value, unsigned int port,
                            int type);
int Rv_setParameterWithType(RvGrabber* grabber, int parameter, const void* value, unsigned int dma,
                            int type);
int Rv_getParameterEx(RvGrabber* grabber, int parameter, void* value, unsigned int dma,
                      RvMemHead* memHead, int64_t bufferNumber);
int Rv_getParameterIdByName(RvGrabber* grabber, const char* name);
int Rv_getParameterProperty(RvGrabber* grabber, int parameter, int property, char* buffer,
                            int* bufferLength);
int Rv_getParameterPropertyEx(RvGrabber* grabber, int parameter, int property, unsigned int dma,
                              char* buffer, int* bufferLength);
int Rv_getLastErrorNumber(RvGrabber* grabber);
RvMemHead* Rv_AllocMemHead(RvGrabber* grabber, size_t totalSize, int64_t bufferCount);
int Rv_AddMem(RvGrabber* grabber, void* buffer, size_t size, int64_t bufferIndex,
              RvMemHead* memHead);
int Rv_DelMem(RvGrabber* grabber, RvMemHead* memHead, int64_t bufferIndex);
int Rv_FreeMemHead(RvGrabber* grabber, RvMemHead* memHead);
int Rv_registerApcHandler(RvGrabber* grabber, unsigned int dma, const RvApcControl* control,
                          int flags);
int Rv_AcquireEx(RvGrabber* grabber, unsigned int dma, int64_t frameCount, int mode,
                 RvMemHead* memHead);
int Rv_stopAcquireEx(RvGrabber* grabber, unsigned int dma, RvMemHead* memHead, int flags);
int64_t Rv_getImageEx(RvGrabber* grabber, int selector, int64_t pictureNumber, unsigned int dma,
                      unsigned int timeout, RvMemHead* memHead);
void* Rv_getImagePtrEx(RvGrabber* grabber, int64_t pictureNumber, unsigned int dma,
                       RvMemHead* memHead);
int64_t Rv_getStatusEx(RvGrabber* grabber, int selector, int64_t value, unsigned int dma,
                       RvMemHead* memHead);
int Rv_setStatusEx(RvGrabber* grabber, int selector, int64_t value, unsigned int dma,
                   RvMemHead* memHead);

#ifdef __cplusplus
}
#endif
