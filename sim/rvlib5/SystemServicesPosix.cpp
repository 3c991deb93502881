/*
 * Implements the system services on POSIX. It uses getenv, dladdr to find this library's own file,
 * plain '/' string handling for paths, std::filesystem to read files and list folders, a check for
 * the ELF magic number, and dlopen/dlsym to call an applet's description function before unloading
 * it.
 */
#include "sim/rvlib5/SystemServices.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rvsim {

std::string SystemServices::environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and a variable set to empty both come back as an empty string.
    return value != nullptr ? std::string(value) : std::string();
}

std::string SystemServices::ownLibraryPath() {
    Dl_info info{};
    // The static variable lies inside this library, so dladdr reports this library's file rather
    // than the executable's.
    static const int anchor = 0;
    if (::dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return std::string();
    return info.dli_fname;
}

std::string SystemServices::folderOf(const std::string& path) {
    const std::size_t separator = path.rfind('/');
    if (separator == std::string::npos) return std::string();
    // A separator at position 0 keeps the root. For example, "/lib" gives "/", "a/b" gives "a" and
    // "/a/b/" gives "/a/b".
    return path.substr(0, separator == 0 ? 1 : separator);
}

std::string SystemServices::pathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || (!name.empty() && name.front() == '/')) return name;
    // A folder that already ends in '/' gets no second separator.
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool SystemServices::readFile(const std::string& path, std::string& content) {
    std::error_code error;
    // The error_code overload never throws. A missing path or a path that is not a regular file
    // gives false.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}

bool SystemServices::folderFiles(const std::string& folder, std::vector<std::string>& names) {
    std::error_code error;
    // The error_code overload reports a missing or unreadable folder as false instead of throwing.
    // Names are appended to the vector without clearing it.
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return false;
    for (const auto& entry : entries) {
        // Symbolic links to regular files are followed and included. An entry whose status cannot
        // be read is skipped.
        if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
    }
    return true;
}

bool SystemServices::isSharedLibraryImage(const std::string& content) {
    // The literal is split in two because E is a hex digit and the escape sequence would otherwise
    // absorb it.
    return content.size() >= 4 && content.compare(0, 4,
                                                  "\x7f"
                                                  "ELF") == 0;
}

SystemServices::LibraryDescription SystemServices::appletLibraryDescription(
    const std::string& path, std::string& description) {
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
    // as NotLoadable. RTLD_LOCAL keeps its symbols out of the global namespace.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return LibraryDescription::NotLoadable;
    using DescriptionFunction = const char* (*)();
    auto function =
        reinterpret_cast<DescriptionFunction>(::dlsym(module, "RvSimAppletDescription"));
    // The result stays None when the symbol is absent or the function returns null.
    LibraryDescription result = LibraryDescription::None;
    if (function != nullptr) {
        const char* text = function();
        if (text != nullptr) {
            // The text is copied before dlclose, because the returned pointer refers to memory
            // owned by the library.
            description = text;
            result = LibraryDescription::Exported;
        }
    }
    ::dlclose(module);
    return result;
}

}  // namespace rvsim
