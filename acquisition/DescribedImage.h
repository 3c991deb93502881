#pragma once

#include <cstdint>

#include "acquisition/ImageGeometry.h"

// What the host is told of the image it will get next, read under the buffer lock: once the
// lock is gone another host thread may fetch the image and the library fill its buffer again.
struct DescribedImage {
    ImageGeometry geometry;
    std::uint64_t timestamp = 0;
    // Whether the image is written in planes: the transformation in use when it was described,
    // which the fetch on this thread keeps to even if another thread selects another meanwhile.
    bool planar = false;
};
