#pragma once

#include <cstdint>

#include "sim/cameras/CameraParameter.h"

namespace camsim {

// The status codes of one simulated camera library for the outcomes both libraries share, so
// that the shared plumbing answers each library's own codes.
struct CameraStatuses {
    std::int32_t ok;
    std::int32_t invalidArgument;
    std::int32_t invalidHandle;
    std::int32_t invalidPort;
    std::int32_t notConnected;
    std::int32_t notDiscovered;
    std::int32_t unknownParameter;
    std::int32_t wrongType;
    std::int32_t outOfRange;
    std::int32_t invalidEntry;
    std::int32_t accessDenied;
    std::int32_t notEnoughMemory;
    std::int32_t internal;

    // The status a parameter access outcome is reported with.
    std::int32_t of(Access access) const {
        switch (access) {
            case Access::Ok:
                return ok;
            case Access::UnknownParameter:
                return unknownParameter;
            case Access::WrongType:
                return wrongType;
            case Access::OutOfRange:
                return outOfRange;
            case Access::InvalidEntry:
                return invalidEntry;
            case Access::AccessDenied:
                return accessDenied;
        }
        return internal;
    }
};

}  // namespace camsim
