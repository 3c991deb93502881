/*
 * Implements HostSystem with POSIX and Linux calls: dlopen and dlsym for the adapter,
 * /proc/self/exe for the tool's folder, getenv and setenv for the environment, and isatty and stat
 * for outputs and files.
 */
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "host/HostSystem.h"

std::string HostSystem::sharedLibraryFileName(const std::string& name) {
    return "lib" + name + ".so";
}

void* HostSystem::loadLibrary(const std::string& path, std::string& reason) {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here with dlerror's
    // text rather than at a later call; RTLD_LOCAL keeps the library's symbols from resolving
    // references in libraries loaded afterwards.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = ::dlerror();
        reason = text != nullptr ? text : "unknown reason";
    }
    return library;
}

void* HostSystem::librarySymbol(void* library, const char* name) { return ::dlsym(library, name); }

std::string HostSystem::executableFolder() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::optional<std::string> HostSystem::variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

void HostSystem::setVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

bool HostSystem::standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool HostSystem::isRegularFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts and a directory does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
