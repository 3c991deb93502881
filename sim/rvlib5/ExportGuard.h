#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/CallRecorder.h"
#include "sim/rvlib5/RvError.h"
#include "sim/rvlib5/SimLibrary.h"

namespace rvsim {

// The one frame around every rvlib5 export: records the call, applies an injected failure,
// and turns a failure (RvError, out of memory, anything else) into the operation's failure
// result and the last error number. No exception leaves an export.
class ExportGuard {
  public:
    template <typename Result, typename Body>
    static Result run(Operation operation, RvGrabber* grabber,
                      std::initializer_list<int64_t> arguments, const char* text, Body&& body) {
        try {
            if (const int64_t injected =
                    CallRecorder::instance().enter(operation, arguments, text)) {
                return failed<Result>(injected, grabber);
            }
            return body();
        } catch (const RvError& error) {
            return failed<Result>(error.code(), grabber);
        } catch (const std::bad_alloc&) {
            return failed<Result>(RV_ERR_NOT_ENOUGH_MEMORY, grabber);
        } catch (...) {
            return failed<Result>(RV_ERR_INVALID_PARAMETER, grabber);
        }
    }

    // Throws RvError for a failed status, so the frame records it as the last error.
    static int check(int status) {
        if (status != RV_OK) throw RvError(status);
        return status;
    }

    // Writes text NUL-terminated into a caller buffer of *length bytes. On success *length
    // becomes the bytes written, NUL included; when it does not fit, *length becomes the size
    // needed and RV_ERR_NOT_ENOUGH_MEMORY is thrown.
    template <typename Length>
    static int copyText(const std::string& text, char* buffer, Length* length) {
        if (buffer == nullptr || length == nullptr || *length <= 0) {
            throw RvError(RV_ERR_INVALID_PARAMETER);
        }
        const std::size_t needed = text.size() + 1;
        if (static_cast<std::size_t>(*length) < needed) {
            *length = static_cast<Length>(needed);
            throw RvError(RV_ERR_NOT_ENOUGH_MEMORY);
        }
        text.copy(buffer, text.size());
        buffer[text.size()] = '\0';
        *length = static_cast<Length>(needed);
        return RV_OK;
    }

    static int64_t address(const void* pointer) {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
    }

  private:
    template <typename Result>
    static Result failed(int64_t code, RvGrabber* grabber) {
        SimLibrary::instance().setLastError(static_cast<int>(code), grabber);
        if constexpr (std::is_void_v<Result>) {
            return;
        } else if constexpr (std::is_pointer_v<Result>) {
            return nullptr;
        } else {
            return static_cast<Result>(code);
        }
    }
};

}  // namespace rvsim
