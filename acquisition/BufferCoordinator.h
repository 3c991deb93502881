#pragma once

#include "platform/TimedLocking.h"
#include <cstdint>
#include <memory>

#include "acquisition/Buffer.h"
#include "acquisition/BufferQueue.h"

class BufferAccess;

// The queues between one DMA port and the host, with the lock that serialises the frame-grabber
// library's callback thread and the host's threads. One per acquisition engine, which owns it;
// the strategy shares it. Every change goes through a BufferAccess.
class BufferCoordinator {
  public:
    BufferCoordinator() = default;
    BufferCoordinator(const BufferCoordinator&) = delete;
    BufferCoordinator& operator=(const BufferCoordinator&) = delete;

    // A heap-held access that blocks until the mutex is taken. Allocates: on the image path
    // prefer a BufferAccess on the stack.
    std::shared_ptr<BufferAccess> access();
    // A heap-held access taken before deadline (system time, 100 ns units since 1970), or an
    // empty pointer if the mutex could not be taken in time.
    std::shared_ptr<BufferAccess> access(std::int64_t deadline);

  private:
    friend class BufferAccess;

    // All five guarded by mutex_ (the condition variable by itself).
    BufferQueue freeQueue_;          // buffers the hardware may fill
    BufferQueue readyQueue_;         // filled buffers, oldest first, not yet fetched by the host
    std::weak_ptr<Buffer> current_;  // fetched by the host and not yet given back
    vaxo::templates::platform::locking::TimedMutex mutex_;
    vaxo::templates::platform::locking::ConditionVariableAny condition_;  // signalled when a buffer was added to ready
};
