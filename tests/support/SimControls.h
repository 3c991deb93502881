#pragma once
// The test controls of a simulated runtime library (RvSim_*, EnxSim_*, OcmSim_*), bound from
// <root>/bin: the same path the adapter's binding loads, so both share one module.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/SharedLibrary.h"
#include "sim/include/rvlib5_sim.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {

class SimControls {
  public:
    // baseName: "rvlib5", "enxlib", "vaxo_genicam". The module stays loaded for the process.
    SimControls(const TempRuntimeRoot& root, const std::string& baseName)
        : library_(std::make_unique<templates::platform::SharedLibrary>(root.libraryPath(baseName),
                                                                        false, true)) {
        if (library_->handle() == nullptr) {
            throw std::runtime_error("cannot load " + library_->path() + ": " +
                                     library_->errorText());
        }
    }

    // The frame-grabber library's controls for the whole process. The adapter's binding of that
    // library is process-wide and for good, made from the root of the first case that names one;
    // every later case reaches that module, not the copy in its own root. Bound from the root of
    // the first call, right after that root's Rv_InitLibraries.
    static const SimControls& processRvlib(const TempRuntimeRoot& firstRoot) {
        static const SimControls controls(firstRoot, "rvlib5");
        return controls;
    }

    template <typename Function>
    Function get(const char* name) const {
        auto function = reinterpret_cast<Function>(library_->symbol(name));
        if (function == nullptr) {
            throw std::runtime_error(std::string("no simulator control ") + name);
        }
        return function;
    }

  private:
    std::unique_ptr<templates::platform::SharedLibrary> library_;
};

// The call count of every operation the frame-grabber library lists, so far: a case counts from
// what the library had counted at its start, as earlier cases of its process called it too.
inline std::map<std::string, std::int64_t> rvlibCallCounts(const SimControls& controls) {
    const auto name = controls.get<decltype(&RvSim_operationName)>("RvSim_operationName");
    const auto count = controls.get<decltype(&RvSim_callCount)>("RvSim_callCount");
    std::map<std::string, std::int64_t> counts;
    for (int index = 0; name(index) != nullptr; ++index) counts[name(index)] = count(name(index));
    return counts;
}

}  // namespace vaxo::test
