#pragma once

#include <cstdint>
#include <memory>

#include "acquisition/Buffer.h"
#include "acquisition/BufferQueue.h"
#include "platform/TimedLocking.h"

class BufferAccess;

// The queues between one DMA port and the host, with the lock that serialises the frame-grabber
// library's callback thread and the host's threads. One per acquisition engine, which owns it;
// the strategy shares it. Every change goes through a BufferAccess.
class BufferCoordinator {
  public:
    BufferCoordinator();
    BufferCoordinator(const BufferCoordinator&) = delete;
    BufferCoordinator& operator=(const BufferCoordinator&) = delete;

    // A heap-held access that blocks until the mutex is taken. Allocates: on the image path
    // prefer a BufferAccess on the stack.
    std::shared_ptr<BufferAccess> access();
    // A heap-held access taken before deadline (system time, 100 ns units since 1970), or an
    // empty pointer if the mutex could not be taken in time.
    std::shared_ptr<BufferAccess> access(std::int64_t deadline);

    // Names this coordinator for the host threads' descriptions: never given to another one in
    // the process, unlike an address.
    std::uint64_t serial() const { return serial_; }

  private:
    friend class BufferAccess;

    const std::uint64_t serial_;
    // All guarded by mutex_ (the condition variables by themselves).
    BufferQueue freeQueue_;          // buffers the hardware may fill
    BufferQueue readyQueue_;         // filled buffers, oldest first, not yet fetched by the host
    std::weak_ptr<Buffer> current_;  // fetched by the host and not yet given back
    // Counts the resets: images of one generation come from one ring and one run.
    std::uint64_t generation_ = 1;
    // Images host threads are copying right now, out of the queues and not yet handed back.
    std::uint32_t copying_ = 0;
    // Threads waiting for the copies to end: only they need the signal.
    std::uint32_t copyWaiters_ = 0;
    vaxo::templates::platform::locking::TimedMutex mutex_;
    // Signalled when a buffer was added to ready.
    vaxo::templates::platform::locking::ConditionVariableAny condition_;
    // Signalled when the last copy in progress ended.
    vaxo::templates::platform::locking::ConditionVariableAny copiesDone_;
};
