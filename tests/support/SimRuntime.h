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

// The simulated frame-grabber library, bound by the adapter's binding from a temporary runtime
// root with the default boards (board 0 type 2897, board 1 type 1873) and no applet loaded, plus
// the simulator's test controls bound from the same library. Initialises the library on
// construction and releases it on destruction. The binding is process-wide: one SimRuntime at a
// time, and each one starts without injected failures and counts calls (and what the library
// reclaimed) from its construction, so that a whole test program runs as one case per process.
class SimRuntime {
  public:
    SimRuntime();
    ~SimRuntime();
    SimRuntime(const SimRuntime&) = delete;
    SimRuntime& operator=(const SimRuntime&) = delete;

    const TempRuntimeRoot& root() const { return *root_; }
    // Writes a file below the root and returns its path.
    std::string writeFile(const std::string& relativePath, const std::string& content) const;
    // Path of a sample applet library of the build (InfoApplet.dll, NoInfoApplet.dll, ...).
    static std::string sampleApplet(const std::string& fileName);

    void injectFailure(const char* operation, std::int64_t code, bool always = false) const;
    void failParameterRead(int parameter, unsigned int port, bool anyInput, std::int32_t input,
                           int status, std::int64_t value) const;
    void clearInjections() const;
    std::int64_t callCount(const char* operation) const;
    std::vector<std::int64_t> lastArguments(const char* operation) const;
    std::string lastText(const char* operation) const;
    RvSimLiveCounts liveCounts() const;

  private:
    template <typename Function>
    Function control(const char* name) const;

    std::unique_ptr<TempRuntimeRoot> root_;
    const SimControls* controls_ = nullptr;
    std::map<std::string, std::int64_t> startCalls_;
    RvSimLiveCounts startLive_{};
};

}  // namespace vaxo::test
