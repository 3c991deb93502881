#pragma once

#include <optional>
#include <string>

namespace vaxo::templates::platform {

// The process's current working directory, or nothing when it cannot be read.
std::optional<std::string> currentDirectory();

// The path itself when it is absolute, else the path below the current directory; nothing when
// the path is relative and the current directory cannot be read.
std::optional<std::string> absolutePath(const std::string& path);

}  // namespace vaxo::templates::platform
