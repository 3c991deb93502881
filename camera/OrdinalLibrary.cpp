/*
 * Loads one camera library from the runtime root's bin folder and resolves every operation by
 * ordinal into a staged list. The entries are published only when all of them resolve, and the
 * bound flag is set last. unbind clears the flag and the entries under the same lock.
 */
#include "camera/OrdinalLibrary.h"

#include <vector>

#include "platform/RuntimeRoot.h"
#include "platform/SharedLibrary.h"

namespace camera {

using vaxo::templates::platform::SharedLibrary;

// The trailing () on the entry array value-initializes every entry to null.
OrdinalLibrary::OrdinalLibrary(const char* description, const char* baseName,
                               const Operation* operations, std::size_t count)
    : description_(description),
      baseName_(baseName),
      operations_(operations),
      count_(count),
      entries_(new std::atomic<void*>[count]()) {}

bool OrdinalLibrary::bind(std::string* error) {
    if (bound_.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked again under the lock, so a thread that waited while another bound returns without
    // loading a second time.
    if (bound_.load(std::memory_order_acquire)) return true;
    return bindLocked(error);
}

void OrdinalLibrary::unbind() {
    std::lock_guard<std::mutex> lock(mutex_);
    bound_.store(false, std::memory_order_release);
    for (std::size_t operation = 0; operation < count_; ++operation) {
        entries_[operation].store(nullptr, std::memory_order_relaxed);
    }
}

bool OrdinalLibrary::bindLocked(std::string* error) {
    const char* root = vaxo::templates::platform::locateRuntimeRoot();
    // Without a root the text reads "The GenICam camera library cannot be loaded: no runtime root
    // was found.".
    if (root == nullptr) {
        if (error != nullptr) {
            *error = std::string(description_) + "cannot be loaded: no runtime root was found.";
        }
        return false;
    }
    const std::string path = vaxo::templates::platform::runtimeLibraryPath(root, baseName_);
    // Unloaded again with this object unless every ordinal resolves.
    SharedLibrary library(path, true, true);
    if (library.handle() == nullptr) {
        if (error != nullptr) {
            *error = description_ + path + " cannot be loaded: " + library.errorText();
        }
        return false;
    }
    // Resolved into this list first, so entries_ stays all null when any ordinal is missing.
    std::vector<void*> resolved(count_);
    for (std::size_t operation = 0; operation < count_; ++operation) {
        resolved[operation] = library.ordinal(operations_[operation].ordinal);
        if (resolved[operation] == nullptr) {
            if (error != nullptr) {
                *error = description_ + path + " lacks ordinal " +
                         std::to_string(operations_[operation].ordinal) + " (" +
                         operations_[operation].name + ").";
            }
            return false;
        }
    }
    // A reference that is never released: the module stays loaded for the life of the process.
    SharedLibrary keep(path, false, true);
    // Stored relaxed: the release store of bound_ after them publishes them to readers that
    // acquire it.
    for (std::size_t operation = 0; operation < count_; ++operation) {
        entries_[operation].store(resolved[operation], std::memory_order_relaxed);
    }
    bound_.store(true, std::memory_order_release);
    return true;
}

}  // namespace camera
