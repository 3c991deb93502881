#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "platform/SharedLibrary.h"

namespace vaxo::templates::platform {

namespace {

// The system's text for an error code, without the trailing line break; the path is named in
// front, since the system's texts often leave it out.
std::string loadErrorText(const std::string& path, DWORD code) {
    char* message = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&message), 0, nullptr);
    std::string text = length != 0 && message != nullptr ? std::string(message, length) : "";
    if (message != nullptr) ::LocalFree(message);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.empty()) text = "error " + std::to_string(code);
    return path + ": " + text;
}

}  // namespace

SharedLibrary::SharedLibrary(std::string path, bool freeOnDestroy, bool loadNow)
    : freeOnDestroy_(freeOnDestroy), path_(std::move(path)) {
    if (loadNow) load();
}

SharedLibrary::~SharedLibrary() {
    if (freeOnDestroy_ && handle_ != nullptr && ::FreeLibrary(static_cast<HMODULE>(handle_))) {
        handle_ = nullptr;
    }
}

std::shared_ptr<SharedLibrary> SharedLibrary::create(const std::string& path) {
    return std::make_shared<SharedLibrary>(path, true, true);
}

void SharedLibrary::load() {
    if (handle_ != nullptr) return;
    // No message box for a missing or broken module, on this thread only: the caller gets the
    // error instead.
    DWORD previousMode = 0;
    const bool modeSet =
        ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    ::SetLastError(ERROR_SUCCESS);
    HMODULE module = ::LoadLibraryA(path_.c_str());
    const DWORD code = ::GetLastError();
    if (modeSet) ::SetThreadErrorMode(previousMode, nullptr);
    handle_ = module;
    if (handle_ != nullptr) {
        lastError_ = 0;
        errorText_.clear();
        return;
    }
    lastError_ = code != ERROR_SUCCESS ? code : ERROR_MOD_NOT_FOUND;
    errorText_ = loadErrorText(path_, lastError_);
}

void SharedLibrary::unload() {
    if (handle_ != nullptr && ::FreeLibrary(static_cast<HMODULE>(handle_))) handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void* SharedLibrary::ordinal(std::uint16_t n) const {
    // Ordinal 0 does not exist; MAKEINTRESOURCEA(0) would be a null name.
    if (handle_ == nullptr || n == 0) return nullptr;
    return reinterpret_cast<void*>(
        ::GetProcAddress(static_cast<HMODULE>(handle_), MAKEINTRESOURCEA(n)));
}

}  // namespace vaxo::templates::platform
