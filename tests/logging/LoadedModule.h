#pragma once
// Looks at a library that the process has already loaded, without loading it and without taking
// a reference: tests use it to see whether the logging library still holds the dispatcher.

#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vaxo::test {

// The address of the symbol in the library loaded from the path; null when the library is not
// loaded (or lacks the symbol).
inline void* symbolOfLoadedLibrary(const std::string& path, const char* name) {
#ifdef _WIN32
    HMODULE module = ::GetModuleHandleA(path.c_str());
    return module != nullptr ? reinterpret_cast<void*>(::GetProcAddress(module, name)) : nullptr;
#else
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    void* address = ::dlsym(handle, name);
    ::dlclose(handle);  // gives back only the reference that RTLD_NOLOAD took
    return address;
#endif
}

inline bool isLibraryLoaded(const std::string& path) {
#ifdef _WIN32
    return ::GetModuleHandleA(path.c_str()) != nullptr;
#else
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) ::dlclose(handle);
    return handle != nullptr;
#endif
}

}  // namespace vaxo::test
