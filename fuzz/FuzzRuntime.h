#pragma once
// The simulated machine the adapter fuzz targets drive: a temporary runtime root with the
// adapter, the simulated frame-grabber and camera libraries (no log dispatcher, so nothing is
// logged), a boards file and software-triggered applets, so that frames arrive only when a
// target asks for them.
//
//   board 0 (GigE, a camera on port 0)      process 0: Gray8 64 x 48, RGB24 32 x 16
//   board 1 (GenICam, a camera on port 0)   process 0: Gray16 16 x 8, RGBA32 16 x 8
//                                           process 1: RGB48 16 x 8, RGB30 16 x 8
//   board 2                                 no applet: a failed channel
//
// Channel indices 0 to 6 in that order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/AdapterHost.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::fuzz {

class FuzzRuntime {
  public:
    static constexpr std::int32_t kChannelCount = 7;
    // Width and height of every channel's sensor: the largest window the simulator takes.
    static constexpr std::uint32_t kSensorSize = 128;

    // The process-wide machine, laid out and loaded on first use.
    static FuzzRuntime& instance();

    test::AdapterHost& host() { return *host_; }

    // Where channel index `index` lives in the simulator: board and DMA index on that board.
    struct SimChannel {
        unsigned board;
        unsigned dma;
    };
    static SimChannel simChannel(std::int32_t index);

    // Makes the simulator deliver `count` frames on a channel (when it is acquiring) and waits
    // until they reached the adapter. Answers the simulator's status.
    int trigger(std::int32_t index, unsigned count);
    // Whether the simulated library holds no grabber, memory head or acquisition thread.
    bool simulatorIdle();

    // Whether the targets let a host write `text` to the feature `name`. A host may ask for a
    // ring of up to 2^20 buffers, which the adapter allocates; the targets keep rings at 4096
    // buffers or fewer, so that the run stays within the fuzzer's memory limit.
    static bool hostMayWrite(const std::string& name, const std::string& text);

    // The feature names of every working channel, in position order, read once through the
    // exports (the channels are released again).
    const std::vector<std::string>& featureNames() const { return featureNames_; }

  private:
    FuzzRuntime();
    void* simSymbol(const char* name);

    test::TempRuntimeRoot root_;
    std::unique_ptr<test::AdapterHost> host_;
    std::vector<std::string> featureNames_;
};

}  // namespace vaxo::fuzz
