#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/CurrentDirectory.h"
#include "platform/ModulePath.h"

namespace vaxo::templates::platform {

namespace {

// The longest path the system hands out (extended-length paths).
constexpr DWORD kLongestPath = 32768;

}  // namespace

std::optional<std::string> modulePathOf(const void* address) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCSTR>(address), &module)) {
        return std::nullopt;
    }
    // Pin the module so that it cannot be unloaded under a root that was derived from it.
    HMODULE pinned = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         static_cast<LPCSTR>(address), &pinned);

    // GetModuleFileNameA truncates silently when the buffer is too small: grow until it fits.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= kLongestPath) return std::nullopt;
        path.assign(path.size() * 2, '\0');
    }
    // The loader reports the full path already; absolutePath only guards the unusual case.
    return absolutePath(path);
}

}  // namespace vaxo::templates::platform
