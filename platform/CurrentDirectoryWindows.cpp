#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/CurrentDirectory.h"
#include "platform/ModulePath.h"

namespace vaxo::templates::platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Absolute on Windows: a drive and a separator ("C:\x"), or a UNC or device path ("\\server").
// A path with only a leading separator or only a drive is relative to the current drive or to
// that drive's current folder.
bool isAbsolute(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && isSeparator(path[2])) return true;
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

}  // namespace

std::optional<std::string> currentDirectory() {
    // The directory may change between the size query and the read: retry with the new size.
    std::string directory(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
        if (length == 0) return std::nullopt;
        if (length < directory.size()) {
            directory.resize(length);
            return directory;
        }
        directory.assign(length, '\0');  // length includes the terminating zero here
    }
}

std::optional<std::string> absolutePath(const std::string& path) {
    if (isAbsolute(path)) return path;
    std::optional<std::string> directory = currentDirectory();
    if (!directory) return std::nullopt;
    if (!path.empty() && isSeparator(path.front())) {
        // Rooted on the current drive.
        return directory->size() >= 2 && (*directory)[1] == ':' ? directory->substr(0, 2) + path
                                                                : path;
    }
    if (directory->empty() || !isSeparator(directory->back())) *directory += kPathSeparator;
    return *directory + path;
}

}  // namespace vaxo::templates::platform
