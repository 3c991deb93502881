#pragma once

#include <cstdint>

#include "platform/Guard.h"
#include "platform/ReadWriteLock.h"

namespace vaxo::templates::platform {

// Holds a ReadWriteLock for one scope, shared (Read) or exclusive (Write).
class ReadWriteLockGuard : public patterns::Guard<ReadWriteLock*> {
  public:
    enum Mode : std::int32_t { Read = 1, Write = 2 };

    ReadWriteLockGuard(ReadWriteLock* lock, Mode mode) : Guard(lock), mode_(mode) {
        if (mode_ == Write) {
            target_->lockWrite();
        } else {
            target_->lockRead();
        }
    }

  private:
    std::int32_t mode_;
};

}  // namespace vaxo::templates::platform
