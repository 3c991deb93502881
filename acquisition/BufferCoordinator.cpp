#include "acquisition/BufferCoordinator.h"

#include "acquisition/BufferAccess.h"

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
