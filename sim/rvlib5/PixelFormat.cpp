#include "sim/rvlib5/PixelFormat.h"

#include "sim/include/rvlib5.h"

namespace rvsim {

bool PixelFormat::isKnown(int format) {
    switch (format) {
        case RV_FORMAT_GRAY:
        case RV_FORMAT_GRAY16:
        case RV_FORMAT_COL24:
        case RV_FORMAT_COL32:
        case RV_FORMAT_COL30:
        case RV_FORMAT_COL48:
            return true;
        default:
            return false;
    }
}

std::size_t PixelFormat::bytesPerPixel(int format) {
    switch (format) {
        case RV_FORMAT_GRAY16:
            return 2;
        case RV_FORMAT_COL24:
            return 3;
        case RV_FORMAT_COL32:
            return 4;
        case RV_FORMAT_COL30:
            return 5;
        case RV_FORMAT_COL48:
            return 6;
        default:
            return 1;
    }
}

int PixelFormat::fromName(const std::string& name) {
    if (name == "Gray8") return RV_FORMAT_GRAY;
    if (name == "Gray16") return RV_FORMAT_GRAY16;
    if (name == "RGB24") return RV_FORMAT_COL24;
    if (name == "RGBA32") return RV_FORMAT_COL32;
    if (name == "RGB30") return RV_FORMAT_COL30;
    if (name == "RGB48") return RV_FORMAT_COL48;
    return -1;
}

}  // namespace rvsim
