#pragma once
// The test controls of a simulated runtime library (RvSim_*, EnxSim_*, OcmSim_*), bound from
// <root>/bin: the same path the adapter's binding loads, so both share one module.

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/SharedLibrary.h"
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

}  // namespace vaxo::test
