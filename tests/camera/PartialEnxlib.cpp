// A GigE camera library that exports only its first four ordinals, to bind against (on Windows
// by ordinal only, PartialEnxlib.def).

#include "sim/include/enxlib.h"

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

PARTIAL_EXPORT int32_t ordinal_1(int32_t, int32_t, EnxBoardHandle*) { return ENX_OK; }
PARTIAL_EXPORT int32_t ordinal_2(EnxBoardHandle) { return ENX_OK; }
PARTIAL_EXPORT int32_t ordinal_3(EnxBoardHandle, int32_t, int32_t) { return ENX_OK; }
PARTIAL_EXPORT int32_t ordinal_4(EnxBoardHandle, uint32_t) { return 0; }
