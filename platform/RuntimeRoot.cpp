/*
 * Finds and caches the runtime installation root and loads runtime libraries below it.
 * locateRuntimeRoot first tries the path that modulePathOf gives for rootBuffer, cut at its
 * innermost marker folder, then the environment variables. A found root is copied into the fixed
 * rootBuffer and rootFound is set, both under rootLock, so later calls return the same buffer
 * until forgetRuntimeRoot clears the flag. loadRuntimeLibrary builds the system's file name with
 * runtimeLibraryPath and returns null when the load gives no handle.
 */
#include "platform/RuntimeRoot.h"

#include <algorithm>
#include <array>
#include <cctype>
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

// What differs between the systems: the characters that separate path components and the form of
// a runtime library's path below the root.
#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
constexpr const char* kLibraryPathFormat = "%s\\bin\\%s.dll";
#else
constexpr const char* kSeparators = "/";
constexpr const char* kLibraryPathFormat = "%s/bin/lib%s.so";
#endif

const std::array<const char*, 5> kRootMarkers = {"bin", "dll", "Hardware Applets", "lib", "lib64"};

bool equalIgnoringCase(const std::string& text, const char* other) {
    if (text.size() != std::strlen(other)) return false;
    return std::equal(text.begin(), text.end(), other, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool isRootMarker(const std::string& component) {
    for (const char* marker : kRootMarkers) {
        if (equalIgnoringCase(component, marker)) return true;
    }
    return false;
}

// std::strchr matches the terminating null when c is '\0', so that case is excluded separately.
bool isSeparator(char c) { return std::strchr(kSeparators, c) != nullptr && c != '\0'; }

std::string stripTrailingSeparators(std::string path) {
    while (!path.empty() && isSeparator(path.back())) path.pop_back();
    return path;
}

const char* storeRoot(const std::string& root) {
    // Keeps at most 1023 characters so the terminator fits; a module path of 1024 or more never
    // gets here.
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
        // Example: "/opt/rt/lib/libA.so" loses "/libA.so" to give "/opt/rt/lib", whose last
        // component "lib" is a marker, so "/opt/rt" is returned; a non-marker component repeats
        // the loop one folder higher.
        const std::size_t last = path.find_last_of(kSeparators);
        if (last == std::string::npos) return std::nullopt;
        path = stripTrailingSeparators(path.substr(0, last));
        if (path.empty()) return std::nullopt;
        const std::size_t start = path.find_last_of(kSeparators);
        const std::string component = start == std::string::npos ? path : path.substr(start + 1);
        if (isRootMarker(component)) {
            // A relative path names no root: "bin/libA.so" says nothing about where bin is. On
            // Windows a drive's top folder gives the drive: C:\bin\A.dll gives "C:".
            if (start == std::string::npos) return std::nullopt;
            return stripTrailingSeparators(path.substr(0, start));
        }
    }
}

std::optional<std::string> runtimeRootFromEnvironment() {
    std::optional<std::string> value = environmentVariable("VAXODIR5_64");
    if (!value) value = environmentVariable("VAXODIR5");
    if (!value) return std::nullopt;
    // Truncated like storeRoot would, so the stored root matches what is returned.
    if (value->size() > kRootCapacity - 1) value->resize(kRootCapacity - 1);
    return stripTrailingSeparators(*value);
}

const char* locateRuntimeRoot() {
    SpinLockVariableGuard lock(rootLock);
    // A cached root is returned at once, as the same buffer every caller got before.
    if (rootFound) return rootBuffer;
    if (std::optional<std::string> module = modulePathOf(rootBuffer)) {
        if (std::optional<std::string> root = runtimeRootFromModulePath(*module)) {
            return storeRoot(*root);
        }
    }
    if (std::optional<std::string> root = runtimeRootFromEnvironment()) return storeRoot(*root);
    return nullptr;
}

void forgetRuntimeRoot() {
    SpinLockVariableGuard lock(rootLock);
    rootFound = false;
}

std::string runtimeLibraryPath(const char* directory, const char* baseName) {
    char path[kRootCapacity];
    // snprintf cuts the result at 1023 characters rather than overrunning path.
    std::snprintf(path, sizeof(path), kLibraryPathFormat, directory, baseName);
    return path;
}

std::unique_ptr<SharedLibrary> loadRuntimeLibrary(const char* baseName, const char* directory) {
    if (directory == nullptr) directory = locateRuntimeRoot();
    if (directory == nullptr) return nullptr;
    auto library =
        std::make_unique<SharedLibrary>(runtimeLibraryPath(directory, baseName), false, true);
    // The failed object, with its lastError and errorText, is dropped here.
    if (library->handle() == nullptr) return nullptr;
    return library;
}

}  // namespace vaxo::templates::platform
