#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <new>
#include <type_traits>

namespace camsim {

// The one frame around every export of a simulated camera library: takes the library's lock,
// records the call, applies an injected failure and turns an exception into the library's status
// (null for a pointer result). No exception leaves an export. Library is the library's
// process-wide state (instance(), mutex(), calls()); the two statuses are its own codes.
template <typename Library, std::int32_t kNotEnoughMemory, std::int32_t kInternal>
class CameraExportGuard {
  public:
    template <typename Result, typename Operation, typename Body>
    static Result run(Operation operation, std::initializer_list<std::int64_t> arguments,
                      const char* text, Body&& body) {
        Library& library = Library::instance();
        std::lock_guard<std::mutex> lock(library.mutex());
        try {
            if (const std::int32_t injected = library.calls().enter(operation, arguments, text)) {
                return failed<Result>(injected);
            }
            return body(library);
        } catch (const std::bad_alloc&) {
            return failed<Result>(kNotEnoughMemory);
        } catch (...) {
            return failed<Result>(kInternal);
        }
    }

    static std::int64_t address(const void* pointer) {
        return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pointer));
    }

  private:
    template <typename Result>
    static Result failed(std::int32_t status) {
        if constexpr (std::is_pointer_v<Result>) {
            return nullptr;
        } else {
            return status;
        }
    }
};

}  // namespace camsim
