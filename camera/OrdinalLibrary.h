#pragma once
// The run-time binding of one camera library whose operations are imported by ordinal only. The
// adapter is not linked against the camera libraries: each is loaded from <runtime root>/bin on
// first use and every operation of its table is resolved by its ordinal. A library that is
// missing, cannot be loaded or lacks one ordinal stays unbound (all or nothing), so it fails the
// camera connector that needs it and never the adapter's own loading; binding is tried again on
// every call until it works. Calls while unbound never reach the library: they answer the result
// the caller gives for that case.
//
// Called from the host threads that run the camera connectors' features. The entry table is
// written once under a lock and read without one.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace camera {

class OrdinalLibrary {
  public:
    // One operation of the table: its role name (for errors) and its ordinal.
    struct Operation {
        const char* name;
        std::uint16_t ordinal;
    };

    // description begins every error text ("The GigE camera library "); baseName names the
    // library's file below the root's bin folder ("enxlib"); operations is the table of count
    // operations, which callers address by their index in it. The strings and the table must
    // outlive the object.
    OrdinalLibrary(const char* description, const char* baseName, const Operation* operations,
                   std::size_t count);
    OrdinalLibrary(const OrdinalLibrary&) = delete;
    OrdinalLibrary& operator=(const OrdinalLibrary&) = delete;

    // Loads the library and resolves every operation unless that has been done. True when bound;
    // otherwise, when error is given, it receives why, naming the library's path ("The GigE
    // camera library /r/bin/libenxlib.so lacks ordinal 44 (Enx_getCameraByIndex).").
    bool bind(std::string* error = nullptr);

    // Calls the operation, binding the library first while it is unbound; answers missing
    // without calling anything when the library cannot be bound.
    template <typename Function, typename... Arguments>
    std::invoke_result_t<Function*, Arguments...> call(
        std::size_t operation, std::invoke_result_t<Function*, Arguments...> missing,
        Arguments... arguments) {
        if (!bound_.load(std::memory_order_acquire) && !bind()) return missing;
        auto* function =
            reinterpret_cast<Function*>(entries_[operation].load(std::memory_order_relaxed));
        return function(arguments...);
    }

    // Forgets the binding: the next call binds again from the runtime root as it is then. The
    // module bound before stays loaded. For tests that lay out a runtime root of their own for
    // each case within one process; never while another thread may call an operation.
    void unbind();

  private:
    bool bindLocked(std::string* error);

    const char* description_;
    const char* baseName_;
    const Operation* operations_;
    std::size_t count_;
    // All null until the library bound completely, then never changed (but by unbind). bound_ is
    // stored last, so a reader that sees it set sees every entry.
    std::unique_ptr<std::atomic<void*>[]> entries_;
    std::atomic<bool> bound_{false};
    std::mutex mutex_;
};

}  // namespace camera
