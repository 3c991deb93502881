/*
 * Provides the POSIX versions of the simulated libraries' system services: an environment lookup
 * through getenv, the path of the loaded shared object found with dladdr, a path beside that file,
 * and a whole-file read. Each reports failure with an empty string or false rather than throwing.
 */
#include "sim/cameras/CameraSystemServices.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace camsim {

std::string CameraSystemServices::environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string CameraSystemServices::ownLibraryPath() {
    Dl_info info{};
    // This static lives inside this library's own image, so dladdr names the shared object holding
    // this code rather than the executable.
    static const int anchor = 0;
    if (::dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return std::string();
    return info.dli_fname;
}

std::string CameraSystemServices::besideOwnLibrary(const std::string& name) {
    const std::string own = ownLibraryPath();
    const std::size_t separator = own.rfind('/');
    // A path with no '/' has no folder to build on, so the result is empty, as when the library's
    // path is unknown.
    if (separator == std::string::npos) return std::string();
    return own.substr(0, separator + 1) + name;
}

bool CameraSystemServices::readFile(const std::string& path, std::string& content) {
    std::error_code error;
    // The error_code overload makes a missing file or a refused stat return false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}

}  // namespace camsim
