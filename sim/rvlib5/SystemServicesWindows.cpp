#include "sim/rvlib5/SystemServices.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fstream>
#include <sstream>

namespace rvsim {

std::string SystemServices::environmentVariable(const char* name) {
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

std::string SystemServices::ownLibraryPath() {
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

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string SystemServices::folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return std::string();
    // The root of a drive keeps its separator (the folder of C:\x is C:\, not C:).
    const bool root = separator == 0 || (separator == 2 && path[1] == ':');
    return path.substr(0, root ? separator + 1 : separator);
}

std::string SystemServices::pathInFolder(const std::string& folder, const std::string& name) {
    const bool absolute =
        !name.empty() && (isSeparator(name.front()) || (name.size() >= 2 && name[1] == ':'));
    if (folder.empty() || absolute) return name;
    std::string path = isSeparator(folder.back()) ? folder : folder + "\\";
    const std::size_t start = path.size();
    path += name;
    // The system's own separator in the part added, as the system reports paths.
    for (std::size_t i = start; i < path.size(); ++i) {
        if (path[i] == '/') path[i] = '\\';
    }
    return path;
}

bool SystemServices::readFile(const std::string& path, std::string& content) {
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

bool SystemServices::folderFiles(const std::string& folder, std::vector<std::string>& names) {
    // Names in the system's code page, as every other path here, so that they reach
    // readFile in the encoding they came in.
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA(pathInFolder(folder, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(found.cFileName);
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return true;
}

bool SystemServices::isSharedLibraryImage(const std::string& content) {
    return content.size() >= 2 && content.compare(0, 2, "MZ") == 0;
}

SystemServices::LibraryDescription SystemServices::appletLibraryDescription(
    const std::string& path, std::string& description) {
    // A broken image is reported to the caller, never in a message box.
    DWORD previousMode = 0;
    const bool modeSet =
        ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (modeSet) ::SetThreadErrorMode(previousMode, nullptr);
    if (module == nullptr) return LibraryDescription::NotLoadable;
    using DescriptionFunction = const char* (*)();
    auto function = reinterpret_cast<DescriptionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module, "RvSimAppletDescription")));
    LibraryDescription result = LibraryDescription::None;
    if (function != nullptr) {
        const char* text = function();
        if (text != nullptr) {
            description = text;
            result = LibraryDescription::Exported;
        }
    }
    ::FreeLibrary(module);
    return result;
}

}  // namespace rvsim
