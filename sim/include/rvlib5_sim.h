#pragma once
// Control interface of the simulated "rvlib5" runtime, for tests only. Exported from the same
// library as the rvlib5 operations; the real library has none of these names, so clients bind
// them at run time and treat their absence as "not running on the simulator".
//
// Channels are addressed by board index and DMA id: the simulator allows one loaded applet per
// board, so the pair names one DMA channel of one grabber.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RvGrabber RvGrabber;  // as in rvlib5.h

// Trigger modes of a DMA channel (also the values of its "TriggerMode" parameter).
enum { RVSIM_FREE_RUN = 0, RVSIM_SOFTWARE_TRIGGER = 1, RVSIM_APPLET_DEFAULT = -1 };

// Rv_AcquireEx of a channel that plays images refuses with this code when they cannot be played
// (a file missing or not an image, images of mixed sizes, an image smaller than the window); the
// simulator's log says why. Images beyond the channel's memory bound: RV_ERR_NOT_ENOUGH_MEMORY.
enum { RVSIM_ERR_IMAGES_UNPLAYABLE = -2210 };

typedef struct RvSimCounters {
    uint64_t framesDelivered;    // frames written into a buffer and reported, since the last start
    uint64_t framesLost;         // frames dropped for want of a free buffer, since the last start
    uint64_t buffersHandedBack;  // blocked buffers given back through Rv_setStatusEx, since start
    uint64_t errorsDelivered;    // negative picture numbers passed to the callback, since start
} RvSimCounters;

// Makes the named operation (e.g. "Rv_AcquireEx") fail with code: on its next call only
// (always = 0) or on every call until cleared (always != 0). The failing call does nothing else;
// a handle- or address-returning operation returns null and sets the last error number to code.
// Returns 0, or RV_ERR_INVALID_PARAMETER for a name that is not an rvlib5 operation.
int RvSim_injectFailure(const char* operation, int64_t code, int always);
// Makes every call of the named operation wait milliseconds before it does its work, as a slow
// board does (pinning a large ring for DMA, say); 0 ends the delay. Other calls, on any thread,
// go on meanwhile. Returns 0, or RV_ERR_INVALID_PARAMETER for a name that is not an rvlib5
// operation.
int RvSim_injectDelay(const char* operation, unsigned int milliseconds);
// Removes every injected failure and delay, parameter read failures included.
void RvSim_clearInjections(void);

// Makes every read of parameter id on port (the process index or DMA id) through Rv_getParameter
// or Rv_getParameterWithType answer status and write value out, as a board whose query fails
// half-way does: only when the 32-bit value passed in equals input, or whatever it is when
// anyInput != 0. The value is written in the width of the read (32 bits for Rv_getParameter and
// types 1 and 2, 64 bits for 3, 4 and 7, a double for 5; a text read is left alone); status 0
// makes a read that succeeds with that value. Non-zero status is also the last error number.
// Holds until RvSim_clearInjections; a later call for the same read replaces it. Returns 0.
int RvSim_failParameterRead(int parameter, unsigned int port, int anyInput, int32_t input,
                            int status, int64_t value);

// What exists in the library right now, and what the outermost Rv_FreeLibraries had to reclaim
// since the library was loaded because its clients never released it.
typedef struct RvSimLiveCounts {
    uint64_t grabbers;              // loaded by Rv_InitEx / Rv_InitConfigEx and not yet freed
    uint64_t memoryHeads;           // allocated by Rv_AllocMemHead and not yet released
    uint64_t acquisitionThreads;    // started by Rv_AcquireEx and not yet ended
    uint64_t reclaimedGrabbers;     // grabbers the outermost Rv_FreeLibraries freed
    uint64_t reclaimedMemoryHeads;  // heads those grabbers still held
} RvSimLiveCounts;
int RvSim_getLiveCounts(RvSimLiveCounts* counts);

// The name of the index-th rvlib5 operation (from 0, in the order of rvlib5.h), or null past the
// last one: the operations a test may count, inspect or make fail, listed by the library itself.
const char* RvSim_operationName(int index);
// Number of calls of the named operation since the library was loaded; negative for an unknown
// name.
int64_t RvSim_callCount(const char* operation);
// The integer arguments of the last call of the named operation, in argument order (pointers as
// their address, texts as their address), copied into values (at most capacity of them).
// Returns the number of arguments, or a negative code when the name is unknown or never called.
int RvSim_lastArguments(const char* operation, int64_t* values, int capacity);
// The text argument of the last call of the named operation (applet path, parameter name, or the
// text given to a string parameter), NUL-terminated. Returns 0, RV_ERR_NOT_AVAILABLE when that
// call had no text, RV_ERR_NOT_ENOUGH_MEMORY when it does not fit (length receives the size
// needed, NUL included).
int RvSim_lastText(const char* operation, char* buffer, unsigned int* length);

// Trigger mode of one channel, effective for its next frame. RVSIM_APPLET_DEFAULT restores the
// mode the applet description chose.
int RvSim_setTriggerMode(unsigned int boardIndex, unsigned int dma, int mode);
// Trigger mode given to every channel of applets loaded from now on, overriding the applet
// description; RVSIM_APPLET_DEFAULT (the initial setting) uses the description's mode.
void RvSim_setDefaultTriggerMode(int mode);
// Asks a channel in software trigger mode for count more frames.
int RvSim_trigger(unsigned int boardIndex, unsigned int dma, unsigned int count);
// Makes a running channel report code (negative) to its callback, as the hardware reports an error.
int RvSim_deliverError(unsigned int boardIndex, unsigned int dma, int64_t code);
// Waits until the channel has handled every trigger and error asked for so far (callbacks
// returned included), at most timeoutMs. Returns 0 or RV_ERR_TIMEOUT.
int RvSim_waitIdle(unsigned int boardIndex, unsigned int dma, unsigned int timeoutMs);
int RvSim_getCounters(unsigned int boardIndex, unsigned int dma, RvSimCounters* counters);

// The board index a loaded grabber belongs to, or RV_ERR_INVALID_HANDLE. The simulated camera
// libraries reach their board through it, as the maker's reach theirs through the grabber.
int RvSim_boardOfGrabber(RvGrabber* grabber);

#ifdef __cplusplus
}
#endif
