#pragma once

#include <cstdint>

#include "platform/CriticalSection.h"
#include "platform/ManualResetEvent.h"

namespace vaxo::templates::platform {

// Many readers or one writer; a waiting writer takes precedence over readers that arrive after it.
class ReadWriteLock {
  public:
    ReadWriteLock();
    virtual ~ReadWriteLock();
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void lockRead();
    void lockWrite();
    // Releases either kind of hold.
    void unlock();

  private:
    // All counters are guarded by section_.
    std::uint32_t readers_ = 0;
    std::uint32_t waitingWriters_ = 0;
    bool writing_ = false;
    ManualResetEvent noReaders_{true};
    ManualResetEvent noWriter_{true};
    // Lets readers that arrive behind a waiting writer block instead of retrying.
    ManualResetEvent noWaitingWriter_{true};
    CriticalSection section_;
};

}  // namespace vaxo::templates::platform
