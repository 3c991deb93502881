/*
 * Implements SharedLibrary with dlopen, dlsym and dlclose. RTLD_NOW makes unresolved symbols fail
 * the load itself, and RTLD_LOCAL keeps the library's symbols out of later lookups by other
 * libraries. handle_ is cleared only when dlclose succeeds, so a failed close leaves the handle in
 * place.
 */
#include <dlfcn.h>

#include <cerrno>
#include <string>

#include "platform/SharedLibrary.h"

namespace vaxo::templates::platform {

SharedLibrary::SharedLibrary(std::string path, bool freeOnDestroy, bool loadNow)
    : freeOnDestroy_(freeOnDestroy), path_(std::move(path)) {
    if (loadNow) load();
}

SharedLibrary::~SharedLibrary() {
    if (freeOnDestroy_ && handle_ != nullptr && ::dlclose(handle_) == 0) handle_ = nullptr;
}

std::shared_ptr<SharedLibrary> SharedLibrary::create(const std::string& path) {
    return std::make_shared<SharedLibrary>(path, true, true);
}

void SharedLibrary::load() {
    if (handle_ != nullptr) return;
    // dlopen need not set errno, so it is cleared first and ENOENT is recorded when it stays 0.
    errno = 0;
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) {
        lastError_ = 0;
        errorText_.clear();
        return;
    }
    const int code = errno;
    lastError_ = static_cast<std::uint32_t>(code != 0 ? code : ENOENT);
    const char* text = ::dlerror();
    errorText_ = text != nullptr ? text : "";
}

void SharedLibrary::unload() {
    if (handle_ != nullptr && ::dlclose(handle_) == 0) handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return ::dlsym(handle_, name);
}

void* SharedLibrary::ordinal(std::uint16_t n) const {
    if (handle_ == nullptr) return nullptr;
    // For n = 7 the lookup is the symbol "ordinal_7"; n = 0 is not rejected here.
    const std::string name = "ordinal_" + std::to_string(n);
    return ::dlsym(handle_, name.c_str());
}

}  // namespace vaxo::templates::platform
