/*
 * Splits packed three-byte pixels into three planes, reversing each pixel's byte order.
 */
#include "bench/ByteLoop.h"

void byteLoopPackedToPlanar(const unsigned char* source, std::uint64_t size,
                            unsigned char* destination) {
    // Any trailing bytes are dropped, so a size of 10 gives n = 3.
    const std::uint64_t n = size / 3;
    for (std::uint64_t i = 0; i < n; ++i) {
        destination[i] = source[3 * i + 2];
        destination[n + i] = source[3 * i + 1];
        destination[2 * n + i] = source[3 * i];
    }
}
