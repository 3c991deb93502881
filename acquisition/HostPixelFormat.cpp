/*
 * Maps RV_FORMAT values to the host's codes through a switch; only RGB24 depends on the planar
 * selection.
 */
#include "acquisition/HostPixelFormat.h"

namespace {
constexpr std::uint32_t kRgb24 = 2;
}  // namespace

std::int32_t HostPixelFormat::code(std::uint32_t format, bool planarSelected) {
    switch (format) {
        case 1:
            return 9;
        case kRgb24:
            // Planar gives code 2, packed gives 7.
            return planarSelected ? 2 : 7;
        case 3:
            return 0;
        case 4:
            return 1;
        case 6:
            return 11;
        default:
            return kUnknown;
    }
}

bool HostPixelFormat::takesPlanes(std::uint32_t format) { return format == kRgb24; }
