#pragma once

#include <cstdint>
#include <memory>

namespace vaxo::templates::platform {

// A mutex that its owning thread may take repeatedly.
class RecursiveMutex {
  public:
    RecursiveMutex();
    virtual ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock();
    void unlock();

  private:
    struct Native;
    std::unique_ptr<Native> native_;
    std::uint32_t lockCount_ = 0;  // changed only by the owning thread, under the mutex
};

}  // namespace vaxo::templates::platform
