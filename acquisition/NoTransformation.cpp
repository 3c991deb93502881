#include "acquisition/NoTransformation.h"

#include <cstring>

void NoTransformation::transform(unsigned char* destination, std::weak_ptr<Buffer> buffer) {
    const std::shared_ptr<Buffer> live = lockBuffer(buffer);
    if (live->size != 0) {
        std::memcpy(destination, live->data, live->size);
    }
}
