#pragma once

#include <cstdint>
#include <memory>

#include "acquisition/Buffer.h"

// An image a host thread took out of the queues to copy it: held strongly for the copy, and
// handed back afterwards only if its ring is still the one of that generation.
struct TakenImage {
    std::shared_ptr<Buffer> buffer;
    std::uint64_t generation = 0;
};
