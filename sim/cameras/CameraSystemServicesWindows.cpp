#include "sim/cameras/CameraSystemServices.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fstream>
#include <sstream>

namespace camsim {

std::string CameraSystemServices::environmentVariable(const char* name) {
    // The process environment itself, not the C runtime's copy of it, so that a value set
    // after start-up by anyone in the process is seen.
    std::string value(256, '\0');
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return std::string();
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

std::string CameraSystemServices::ownLibraryPath() {
    static const int anchor = 0;
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&anchor), &module)) {
        return std::string();
    }
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::string();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // Truncated: try again with room for a long path.
        if (path.size() >= 32768) return std::string();
        path.resize(path.size() * 2);
    }
}

std::string CameraSystemServices::besideOwnLibrary(const std::string& name) {
    const std::string own = ownLibraryPath();
    const std::size_t separator = own.find_last_of("\\/");
    if (separator == std::string::npos) return std::string();
    std::string path = own.substr(0, separator + 1) + name;
    // The system's own separator in the part added, as the system reports paths.
    for (std::size_t i = separator + 1; i < path.size(); ++i) {
        if (path[i] == '/') path[i] = '\\';
    }
    return path;
}

bool CameraSystemServices::readFile(const std::string& path, std::string& content) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}

}  // namespace camsim
