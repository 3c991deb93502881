#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/HostSystem.h"

namespace {

// The longest path the system hands out (extended-length paths).
constexpr DWORD kLongestPath = 32768;

// The system's text for an error code, without the trailing line break.
std::string systemMessage(DWORD code) {
    char* message = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&message), 0, nullptr);
    std::string text = length != 0 && message != nullptr ? std::string(message, length) : "";
    if (message != nullptr) ::LocalFree(message);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code)
                        : text + " (error " + std::to_string(code) + ")";
}

}  // namespace

std::string HostSystem::sharedLibraryFileName(const std::string& name) { return name + ".dll"; }

void* HostSystem::loadLibrary(const std::string& path, std::string& reason) {
    // No message box for a missing or broken module: the error is reported instead.
    DWORD previousMode = 0;
    const bool modeSet =
        ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    ::SetLastError(ERROR_SUCCESS);
    HMODULE library = ::LoadLibraryA(path.c_str());
    const DWORD code = ::GetLastError();
    if (modeSet) ::SetThreadErrorMode(previousMode, nullptr);
    if (library == nullptr) {
        // Some system texts name the module as an insert ("%1"), left unfilled here.
        reason = systemMessage(code != ERROR_SUCCESS ? code : ERROR_MOD_NOT_FOUND);
        for (std::size_t at = reason.find("%1"); at != std::string::npos;
             at = reason.find("%1", at + path.size())) {
            reason.replace(at, 2, path);
        }
    }
    return reinterpret_cast<void*>(library);
}

void* HostSystem::librarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string HostSystem::executableFolder() {
    // GetModuleFileNameA truncates silently when the buffer is too small: grow until it fits.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return ".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= kLongestPath) return ".";
        path.assign(path.size() * 2, '\0');
    }
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "." : path.substr(0, separator);
}

std::optional<std::string> HostSystem::variable(const std::string& name) {
    // The value may change between the size query and the read: retry with the new size.
    std::string value(256, '\0');
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return std::nullopt;  // not set, or empty
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.assign(length, '\0');
    }
}

void HostSystem::setVariable(const std::string& name, const std::string& value) {
    // The process environment, which libraries loaded later start from, and this executable's
    // C runtime copy of it, so that getenv agrees.
    ::SetEnvironmentVariableA(name.c_str(), value.c_str());
    ::_putenv_s(name.c_str(), value.c_str());
}

bool HostSystem::standardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

bool HostSystem::isRegularFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}
