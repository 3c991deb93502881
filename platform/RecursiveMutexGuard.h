#pragma once

#include "platform/Guard.h"
#include "platform/RecursiveMutex.h"

namespace vaxo::templates::platform {

// Holds a RecursiveMutex for one scope.
class RecursiveMutexGuard : public patterns::Guard<RecursiveMutex*> {
  public:
    explicit RecursiveMutexGuard(RecursiveMutex* mutex) : Guard(mutex) { target_->lock(); }
};

}  // namespace vaxo::templates::platform
