#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/include/rvlib5.h"

class AppletProcess;

// An applet loaded on a board: owns the library's grabber handle and the applet's processes,
// made at construction. Held by its BoardWrapper. Runs on the host's calling threads only.
class AppletWrapper {
  public:
    static std::shared_ptr<AppletWrapper> create(RvGrabber* handle);
    // Takes the handle over: it is freed with the applet, or at once when construction fails.
    explicit AppletWrapper(RvGrabber* handle);
    virtual ~AppletWrapper();
    AppletWrapper(const AppletWrapper&) = delete;
    AppletWrapper& operator=(const AppletWrapper&) = delete;

    std::vector<std::shared_ptr<AppletProcess>> processes() const { return processes_; }
    // Number of processes the library reports; one when the applet does not say.
    std::int32_t processCount() const;
    RvGrabber* handle() const { return handle_; }

  private:
    void releaseGrabber();

    std::vector<std::shared_ptr<AppletProcess>> processes_;
    RvGrabber* handle_;
};
