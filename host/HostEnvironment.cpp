/*
 * Answers questions about the process and its files through POSIX calls: the executable's folder
 * from the /proc link, environment variables with an empty value treated as unset, terminal checks
 * and regular-file checks.
 */
#include "host/HostEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string HostEnvironment::executableFolder() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    // readlink adds no terminator, so the path is built from the returned length; "/opt/x/tool"
    // gives "/opt/x", and a path without a slash gives the current folder.
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::optional<std::string> HostEnvironment::variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

void HostEnvironment::setVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

bool HostEnvironment::isTerminal(int fileDescriptor) { return ::isatty(fileDescriptor) == 1; }

bool HostEnvironment::isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
