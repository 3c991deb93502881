#include <dlfcn.h>

#include "platform/CurrentDirectory.h"
#include "platform/ModulePath.h"

namespace vaxo::templates::platform {

std::optional<std::string> modulePathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
        return std::nullopt;
    }
    // Take a reference that is never given back, so the module cannot be unloaded under a root
    // that was derived from it.
    ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // The loader names a module by the path it was opened with, which may be relative.
    return absolutePath(info.dli_fname);
}

}  // namespace vaxo::templates::platform
