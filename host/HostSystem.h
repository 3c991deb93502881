#pragma once
// The operating-system services of the host tool: loading the adapter library and resolving its
// exports, the tool's own location, the environment, files, and whether standard error is a
// terminal. HostSystemPosix.cpp and HostSystemWindows.cpp implement it; nothing else of the tool
// calls the operating system.

#include <optional>
#include <string>

class HostSystem {
  public:
    // The file name the system gives the shared library `name`: libname.so or name.dll.
    static std::string sharedLibraryFileName(const std::string& name);
    // Loads a shared library; nullptr with the loader's reason in `reason` when it cannot.
    // A library once loaded stays loaded for the rest of the process.
    static void* loadLibrary(const std::string& path, std::string& reason);
    // The exported function `name` of a loaded library; nullptr when there is none.
    static void* librarySymbol(void* library, const char* name);

    // The folder holding the running executable.
    static std::string executableFolder();
    // Set and not empty.
    static std::optional<std::string> variable(const std::string& name);
    // Visible to this process and to the libraries it loads afterwards.
    static void setVariable(const std::string& name, const std::string& value);
    static bool standardErrorIsTerminal();
    static bool isRegularFile(const std::string& path);
};
