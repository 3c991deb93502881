#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <new>
#include <type_traits>

#include "sim/enxlib/EnxSimLibrary.h"

namespace enxsim {

// The one frame around every enxlib export: takes the library's lock, records the call, applies
// an injected failure and turns an exception into a status (null for a pointer result). No
// exception leaves an export.
class EnxExportGuard {
  public:
    template <typename Result, typename Body>
    static Result run(Operation operation, std::initializer_list<std::int64_t> arguments,
                      const char* text, Body&& body) {
        EnxSimLibrary& library = EnxSimLibrary::instance();
        std::lock_guard<std::mutex> lock(library.mutex());
        try {
            if (const std::int32_t injected = library.calls().enter(operation, arguments, text)) {
                return failed<Result>(injected);
            }
            return body(library);
        } catch (const std::bad_alloc&) {
            return failed<Result>(ENX_ERR_NOT_ENOUGH_MEMORY);
        } catch (...) {
            return failed<Result>(ENX_ERR_INTERNAL);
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

}  // namespace enxsim
