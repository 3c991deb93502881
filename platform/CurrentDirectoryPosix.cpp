#include <unistd.h>

#include <memory>

#include "platform/CurrentDirectory.h"
#include "platform/ModulePath.h"

namespace vaxo::templates::platform {

std::optional<std::string> currentDirectory() {
    // getcwd with a null buffer allocates one of the needed size (glibc, musl, BSD).
    const std::unique_ptr<char, decltype(&::free)> directory(::getcwd(nullptr, 0), &::free);
    if (!directory) return std::nullopt;
    return std::string(directory.get());
}

std::optional<std::string> absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == kPathSeparator) return path;
    std::optional<std::string> directory = currentDirectory();
    if (!directory) return std::nullopt;
    if (directory->empty() || directory->back() != kPathSeparator) *directory += kPathSeparator;
    return *directory + path;
}

}  // namespace vaxo::templates::platform
