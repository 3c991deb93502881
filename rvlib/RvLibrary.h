#pragma once
// Run-time binding of the frame-grabber library. The adapter is not linked against it: the
// library is loaded from <runtime root>/bin on first use and each operation is looked up by name.
// The operations of sim/include/rvlib5.h are offered here under their own names; each binds the
// library first when needed and never calls through a missing entry (it then answers -2130, or a
// null handle or address).

#include "sim/include/rvlib5.h"

namespace rvlib {

// Loads "rvlib5" from the directory (the runtime root when null) and resolves every operation.
// 0 on success, -2130 when the library cannot be loaded. The module is never unloaded.
int bindRvLibrary(const char* directory);

// Whether the library is bound (its Rv_InitEx entry is known).
bool isBound();

}  // namespace rvlib
