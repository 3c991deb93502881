#pragma once

#include <memory>

namespace vaxo::templates::platform {

// A plain (non-recursive) mutual exclusion section for short bookkeeping.
class CriticalSection {
  public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    void leave();

  private:
    struct Native;
    std::unique_ptr<Native> native_;
};

}  // namespace vaxo::templates::platform
