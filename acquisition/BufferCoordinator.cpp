/*
 * Gives each coordinator a process-wide serial and hands out heap-held BufferAccess objects,
 * either blocking or bounded by a deadline.
 */
#include "acquisition/BufferCoordinator.h"

#include <atomic>

#include "acquisition/BufferAccess.h"

namespace {
std::atomic<std::uint64_t> lastSerial{0};
}  // namespace

// fetch_add returns the prior count, so serials start at 1.
BufferCoordinator::BufferCoordinator() : serial_(lastSerial.fetch_add(1) + 1) {}

std::shared_ptr<BufferAccess> BufferCoordinator::access() {
    return std::make_shared<BufferAccess>(*this);
}

std::shared_ptr<BufferAccess> BufferCoordinator::access(std::int64_t deadline) {
    auto access = std::make_shared<BufferAccess>(*this, deadline);
    if (!access->locked()) {
        return {};
    }
    return access;
}
