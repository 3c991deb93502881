#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "tests/support/SimControls.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {

// One applet loaded on board 0 of the simulated frame-grabber library, which the adapter's
// binding loads from a temporary runtime root (named by VAXODIR5_64), plus the simulator's test
// controls bound from the same library. The binding and the runtime root are process-wide, so
// a process has one SimGrabber at a time. Each one starts without injected failures and counts
// calls from its construction, so that a whole test program runs as one case per process.
class SimGrabber {
  public:
    // appletJson: the applet description written into the root and handed to Rv_InitEx.
    explicit SimGrabber(const std::string& appletJson);
    ~SimGrabber();
    SimGrabber(const SimGrabber&) = delete;
    SimGrabber& operator=(const SimGrabber&) = delete;

    RvGrabber* handle() const { return handle_; }
    const TempRuntimeRoot& root() const { return *root_; }

    // A software-triggered applet with one process and one DMA channel.
    static std::string triggeredApplet(unsigned width, unsigned height, const char* format);

    void trigger(unsigned dma, unsigned count) const;
    // Waits until every trigger so far was handled, callbacks included.
    void waitIdle(unsigned dma) const;
    RvSimCounters counters(unsigned dma) const;
    void injectFailure(const char* operation, std::int64_t code, bool always = false) const;
    void clearInjections() const;
    // The integer arguments of the last call of an operation.
    std::vector<std::int64_t> lastArguments(const char* operation) const;
    std::int64_t callCount(const char* operation) const;
    void deliverError(unsigned dma, std::int64_t code) const;

  private:
    template <typename Function>
    Function control(const char* name) const;

    std::unique_ptr<TempRuntimeRoot> root_;
    const SimControls* controls_ = nullptr;
    std::map<std::string, std::int64_t> startCalls_;
    RvGrabber* handle_ = nullptr;
};

}  // namespace vaxo::test
