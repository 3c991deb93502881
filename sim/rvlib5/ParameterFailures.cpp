/*
 * Keeps a process-wide list of injected parameter-read failures that the get-parameter exports
 * consult before asking the grabber. add inserts an entry or replaces one with the same key
 * (parameter, port, any-input flag and, for exact entries, input), and clear empties the list.
 * apply finds the first matching entry, writes its value into the caller's buffer and hands back
 * its status. The list is guarded by a mutex, and an atomic flag lets apply return without locking
 * while nothing has been added.
 */
#include "sim/rvlib5/ParameterFailures.h"

#include <cstring>

#include "sim/include/rvlib5.h"

namespace rvsim {

ParameterFailures& ParameterFailures::instance() {
    // The instance is allocated once and never deleted, so it stays usable from calls made during
    // static destruction.
    static ParameterFailures* failures = new ParameterFailures();
    return *failures;
}

void ParameterFailures::add(int parameter, unsigned int port, bool anyInput, int32_t input,
                            int status, int64_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A later failure for the same read replaces the earlier one.
    for (auto& failure : failures_) {
        // The input takes part in the key only for exact entries, so an any-input entry and an
        // exact entry for the same parameter and port can coexist; apply then uses whichever was
        // added first.
        if (failure.parameter == parameter && failure.port == port &&
            failure.anyInput == anyInput && (anyInput || failure.input == input)) {
            failure = Failure{parameter, port, anyInput, input, status, value};
            return;
        }
    }
    failures_.push_back(Failure{parameter, port, anyInput, input, status, value});
    // The release store pairs with the acquire load in apply and is set only after the entry is in
    // the vector.
    any_.store(true, std::memory_order_release);
}

void ParameterFailures::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.clear();
    any_.store(false, std::memory_order_release);
}

bool ParameterFailures::apply(int parameter, unsigned int port, void* value, int type,
                              int& status) {
    // A null value buffer never matches. Reading the flag outside the mutex means a read that is
    // already past this check can miss a failure being added at the same moment.
    if (value == nullptr || !any_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& failure : failures_) {
        if (failure.parameter != parameter || failure.port != port) continue;
        if (!failure.anyInput) {
            int32_t input;
            // memcpy reads the first four bytes without alignment or aliasing concerns, so value
            // must point to at least four bytes even for wider types.
            std::memcpy(&input, value, sizeof input);
            if (input != failure.input) continue;
        }
        switch (type) {
            case RV_PARAM_INT64:
            case RV_PARAM_UINT64:
            case RV_PARAM_SIZE_T: {
                std::memcpy(value, &failure.value, sizeof failure.value);
                break;
            }
            case RV_PARAM_DOUBLE: {
                const double out = static_cast<double>(failure.value);
                std::memcpy(value, &out, sizeof out);
                break;
            }
            case RV_PARAM_STRING:
                break;  // a text read keeps its buffer
            default: {
                // For 32-bit and other types the stored value is narrowed to 32 bits, so a stored
                // -1 is written as the int32 -1.
                const int32_t out = static_cast<int32_t>(failure.value);
                std::memcpy(value, &out, sizeof out);
                break;
            }
        }
        // The injected status replaces the grabber's answer, including when the read would
        // otherwise have succeeded.
        status = failure.status;
        return true;
    }
    return false;
}

}  // namespace rvsim
