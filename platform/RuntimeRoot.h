#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/SharedLibrary.h"

namespace vaxo::templates::platform {

// The maker's runtime installation: found from the adapter's own location (an ancestor folder
// named bin, dll, Hardware Applets, lib or lib64, ignoring case, is cut off with everything
// below it), else from VAXODIR5_64, else from VAXODIR5. Path components are separated by '/' on
// Linux, by '\' or '/' on Windows. Once found, the root is cached for the process. Null when
// none can be found (the next call tries again).
const char* locateRuntimeRoot();
// Forgets the cached root, so that the next locateRuntimeRoot looks again. For tests that lay out
// a runtime root of their own for each case within one process; never while another thread may
// use the root.
void forgetRuntimeRoot();

// The root that a module at this absolute path implies, if any of its ancestors names a known
// folder.
std::optional<std::string> runtimeRootFromModulePath(const std::string& modulePath);
// The root from the environment, trailing separators stripped.
std::optional<std::string> runtimeRootFromEnvironment();

// The runtime library's file below the directory: <directory>/bin/lib<baseName>.so on Linux,
// <directory>\bin\<baseName>.dll on Windows.
std::string runtimeLibraryPath(const char* directory, const char* baseName);

// Loads the runtime library (see runtimeLibraryPath) below the directory (the runtime root when
// null). The module stays loaded when the object is released. Nothing when there is no root or
// the library cannot be loaded.
std::unique_ptr<SharedLibrary> loadRuntimeLibrary(const char* baseName, const char* directory);

}  // namespace vaxo::templates::platform
