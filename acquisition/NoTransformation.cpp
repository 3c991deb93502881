/*
 * Copies the buffer's bytes into host memory unchanged.
 */
#include "acquisition/NoTransformation.h"

#include <cstring>

void NoTransformation::copy(unsigned char* destination, const Buffer& buffer) {
    // A zero size never reaches memcpy, which needs valid pointers even for zero bytes.
    if (buffer.size != 0) {
        std::memcpy(destination, buffer.data, buffer.size);
    }
}
