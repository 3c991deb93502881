#include "platform/RuntimeRoot.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/Environment.h"
#include "platform/ModulePath.h"
#include "platform/SpinLockVariableGuard.h"

namespace vaxo::templates::platform {

namespace {

constexpr std::size_t kRootCapacity = 1024;

// The cache; both fields guarded by rootLock.
char rootBuffer[kRootCapacity];
bool rootFound = false;
SpinLockVariables rootLock;

const std::array<const char*, 5> kRootMarkers = {"bin", "dll", "Hardware Applets", "lib", "lib64"};

bool isRootMarker(const std::string& component) {
    for (const char* marker : kRootMarkers) {
        if (::strcasecmp(component.c_str(), marker) == 0) return true;
    }
    return false;
}

std::string stripTrailingSeparators(std::string path) {
    while (!path.empty() && path.back() == kPathSeparator) path.pop_back();
    return path;
}

const char* storeRoot(const std::string& root) {
    const std::size_t length = std::min(root.size(), kRootCapacity - 1);
    std::memcpy(rootBuffer, root.data(), length);
    rootBuffer[length] = '\0';
    rootFound = true;
    return rootBuffer;
}

}  // namespace

std::optional<std::string> runtimeRootFromModulePath(const std::string& modulePath) {
    if (modulePath.empty() || modulePath.size() >= kRootCapacity) return std::nullopt;
    std::string path = modulePath;
    // Drop the file name, then look at each ancestor folder from the innermost outwards.
    for (;;) {
        const std::size_t last = path.find_last_of(kPathSeparator);
        if (last == std::string::npos) return std::nullopt;
        path = stripTrailingSeparators(path.substr(0, last));
        if (path.empty()) return std::nullopt;
        const std::size_t start = path.find_last_of(kPathSeparator);
        const std::string component = start == std::string::npos ? path : path.substr(start + 1);
        if (isRootMarker(component)) {
            // A relative path names no root: "bin/libA.so" says nothing about where bin is.
            if (start == std::string::npos) return std::nullopt;
            return stripTrailingSeparators(path.substr(0, start));
        }
    }
}

std::optional<std::string> runtimeRootFromEnvironment() {
    std::optional<std::string> value = environmentVariable("VAXODIR5_64");
    if (!value) value = environmentVariable("VAXODIR5");
    if (!value) return std::nullopt;
    if (value->size() > kRootCapacity - 1) value->resize(kRootCapacity - 1);
    return stripTrailingSeparators(*value);
}

const char* locateRuntimeRoot() {
    SpinLockVariableGuard lock(rootLock);
    if (rootFound) return rootBuffer;
    if (std::optional<std::string> module = modulePathOf(rootBuffer)) {
        if (std::optional<std::string> root = runtimeRootFromModulePath(*module)) {
            return storeRoot(*root);
        }
    }
    if (std::optional<std::string> root = runtimeRootFromEnvironment()) return storeRoot(*root);
    return nullptr;
}

std::string runtimeLibraryPath(const char* directory, const char* baseName) {
    char path[kRootCapacity];
    std::snprintf(path, sizeof(path), "%s/bin/lib%s.so", directory, baseName);
    return path;
}

std::unique_ptr<SharedLibrary> loadRuntimeLibrary(const char* baseName, const char* directory) {
    if (directory == nullptr) directory = locateRuntimeRoot();
    if (directory == nullptr) return nullptr;
    auto library =
        std::make_unique<SharedLibrary>(runtimeLibraryPath(directory, baseName), false, true);
    if (library->handle() == nullptr) return nullptr;
    return library;
}

}  // namespace vaxo::templates::platform
