#pragma once
// The adapter loaded from a temporary runtime root over the simulated frame-grabber
// library, with one board (index 0) whose applet free-runs at the simulator's full rate (frame
// rate 0: a frame whenever a buffer is free). The applet has `processes` processes of one RGB24
// DMA channel each, so channel i (handle i + 1) is process i. Used by the concurrency tests and
// the soak tool; both drive the adapter through its exports only.

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapter/HostStructures.h"
#include "sim/include/rvlib5_sim.h"
#include "tests/support/AdapterHost.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/SimControls.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {

class FreeRunningAdapter {
  public:
    static constexpr std::uint32_t kWidth = 64;
    static constexpr std::uint32_t kHeight = 48;
    static constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

    explicit FreeRunningAdapter(int processes) : root_({true, false, true}) {
        root_.writeFile("share/rvsim/boards.json",
                        R"({"boards": [{"index": 0, "type": 2897, "name": "Orvex GEV"}]})");
        setEnvironment("RVSIM_CONFIG", root_.path("share/rvsim/boards.json"));
        std::string applet =
            R"({"name": "FreeRun", "frameRate": 0, "triggerMode": "freeRun", "processes": [)";
        for (int p = 0; p < processes; ++p) {
            if (p > 0) applet += ", ";
            applet += R"({"dmas": [{"width": 64, "height": 48, "format": "RGB24", )"
                      R"("maxWidth": 1024, "maxHeight": 1024}]})";
        }
        root_.writeFile("applets/freerun.bsx", applet + "]}");
        for (int board = 0; board < 8; ++board) {
            unsetEnvironment("VAXO_ORVEX_APPLET_" + std::to_string(board));
        }
        setEnvironment("VAXO_ORVEX_APPLET_0", root_.path("applets/freerun.bsx"));
        host_ = std::make_unique<AdapterHost>(root_.adapterPath());
    }

    AdapterHost& host() { return *host_; }

    // A simulator control, bound from the library the adapter loads.
    template <typename Function>
    Function control(const char* name) const {
        return controls_.get<Function>(name);
    }

    RvSimCounters counters(unsigned dma) const {
        RvSimCounters counters{};
        control<decltype(&RvSim_getCounters)>("RvSim_getCounters")(0, dma, &counters);
        return counters;
    }

    RvSimLiveCounts liveCounts() const {
        RvSimLiveCounts counts{};
        control<decltype(&RvSim_getLiveCounts)>("RvSim_getLiveCounts")(&counts);
        return counts;
    }

    // The picture number the simulator writes into the first 8 bytes of the packed frame;
    // planes hold the last component of each pixel first.
    static std::uint64_t pictureNumber(const std::vector<unsigned char>& image, bool planar) {
        unsigned char packed[8];
        for (std::size_t byte = 0; byte < 8; ++byte) {
            packed[byte] = planar ? image[(2 - byte % 3) * kPixels + byte / 3] : image[byte];
        }
        std::uint64_t picture = 0;
        std::memcpy(&picture, packed, sizeof(picture));
        return picture;
    }

  private:
    TempRuntimeRoot root_;
    std::unique_ptr<AdapterHost> host_;
    SimControls controls_{root_, "rvlib5"};
};

}  // namespace vaxo::test
