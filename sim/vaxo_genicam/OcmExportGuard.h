#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <new>
#include <type_traits>

#include "sim/vaxo_genicam/OcmSimLibrary.h"

namespace ocmsim {

// The one frame around every vaxo_genicam export: takes the library's lock, records the call,
// applies an injected failure and turns an exception into a status (null for a pointer result). No
// exception leaves an export.
class OcmExportGuard {
  public:
    template <typename Result, typename Body>
    static Result run(Operation operation, std::initializer_list<std::int64_t> arguments,
                      const char* text, Body&& body) {
        OcmSimLibrary& library = OcmSimLibrary::instance();
        std::lock_guard<std::mutex> lock(library.mutex());
        try {
            if (const std::int32_t injected = library.calls().enter(operation, arguments, text)) {
                return failed<Result>(injected);
            }
            return body(library);
        } catch (const std::bad_alloc&) {
            return failed<Result>(OCM_ERR_NOT_ENOUGH_MEMORY);
        } catch (...) {
            return failed<Result>(OCM_ERR_INTERNAL);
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

}  // namespace ocmsim
