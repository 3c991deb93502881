#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vaxo::templates::platform {

// One loaded dynamic library (dlopen on Linux, LoadLibrary on Windows). With freeOnDestroy the
// module is unloaded with the object; without it the module stays loaded for the life of the
// process. A failed load leaves no handle, the system's error code in lastError and a text that
// names the path in errorText.
class SharedLibrary {
  public:
    SharedLibrary(std::string path, bool freeOnDestroy, bool loadNow);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Shared-owner form: loads at once and unloads when the last owner lets go.
    static std::shared_ptr<SharedLibrary> create(const std::string& path);

    // Loads the module from the path unless it is already loaded.
    void load();
    // Unloads the module now, whatever freeOnDestroy says.
    void unload();
    // The address of an exported symbol, or null when the library is not loaded or lacks it.
    void* symbol(const char* name) const;
    // The address of the operation exported under an ordinal, or null when the library is not
    // loaded or lacks it. On Windows this is the export table's ordinal n (the export may have no
    // name). ELF has no ordinals: on Linux a library that is imported by ordinal exports each
    // operation under the symbol "ordinal_<n>" (n in decimal) instead.
    void* ordinal(std::uint16_t n) const;

    void* handle() const { return handle_; }
    std::uint32_t lastError() const { return lastError_; }
    const std::string& errorText() const { return errorText_; }
    const std::string& path() const { return path_; }

  private:
    void* handle_ = nullptr;
    bool freeOnDestroy_;
    std::string path_;
    std::uint32_t lastError_ = 0;
    std::string errorText_;
};

}  // namespace vaxo::templates::platform
