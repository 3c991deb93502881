#pragma once

#include <optional>
#include <string>

namespace vaxo::templates::platform {

// The file of the loaded module (executable or shared library) that contains the address, as an
// absolute path (a module opened by a relative path is taken relative to the current
// directory). The module is pinned: it stays loaded for the rest of the process.
std::optional<std::string> modulePathOf(const void* address);

// The separator between path components on this system (Windows also accepts '/').
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

}  // namespace vaxo::templates::platform
