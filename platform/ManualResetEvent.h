#pragma once

#include <memory>

namespace vaxo::templates::platform {

// An event that stays signalled until it is reset; every waiter passes while it is set.
class ManualResetEvent {
  public:
    explicit ManualResetEvent(bool signalled);
    ~ManualResetEvent();
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set();
    void reset();
    // Waits without time limit until the event is signalled.
    void wait();

  private:
    struct Native;
    std::unique_ptr<Native> native_;
};

}  // namespace vaxo::templates::platform
