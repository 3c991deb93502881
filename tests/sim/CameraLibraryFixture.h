#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SharedLibrary.h"
#include "sim/include/rvlib5.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {

// The simulated camera libraries loaded for real from a temporary runtime root, with a machine
// of two boards read through RVSIM_CONFIG: board 0 (GigE, four ports: three cameras on port 0,
// one on port 1 with parameters of every kind, none on port 2, one on port 3) and board 5
// (GenICam, three ports with one camera each). The frame-grabber library is linked directly;
// the GenICam library finds the same one. Operations are resolved by ordinal, controls by name.
class CameraLibraryFixture : public ::testing::Test {
  protected:
    static const char* const kBoards;

    CameraLibraryFixture();
    ~CameraLibraryFixture() override;

    // The operation of an ordinal, typed with its function type from the interface header.
    template <typename Function>
    Function* enx(std::uint16_t ordinal) const {
        return resolved<Function>(enxlib_->ordinal(ordinal));
    }
    template <typename Function>
    Function* ocm(std::uint16_t ordinal) const {
        return resolved<Function>(genicam_->ordinal(ordinal));
    }
    template <typename Function>
    Function* enxControl(const char* name) const {
        return resolved<Function>(enxlib_->symbol(name));
    }
    template <typename Function>
    Function* ocmControl(const char* name) const {
        return resolved<Function>(genicam_->symbol(name));
    }
    // A camera parameter's value text through the control interface.
    std::string enxParameter(unsigned board, unsigned port, unsigned camera,
                             const char* name) const;
    std::string ocmParameter(unsigned board, unsigned port, unsigned camera,
                             const char* name) const;
    // Loads a one-process applet with the given number of camera ports onto a board.
    RvGrabber* loadApplet(unsigned board, unsigned cameraPorts);

    TempRuntimeRoot root_{TempRuntimeRoot::Contents{false, false, true}};
    std::unique_ptr<vaxo::templates::platform::SharedLibrary> enxlib_;
    std::unique_ptr<vaxo::templates::platform::SharedLibrary> genicam_;
    RvGrabber* grabber_ = nullptr;

  private:
    template <typename Function>
    static Function* resolved(void* address) {
        EXPECT_NE(address, nullptr);
        return reinterpret_cast<Function*>(address);
    }
};

}  // namespace vaxo::test
