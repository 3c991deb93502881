#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {

// The simulated library (linked directly) with a machine of two boards, 0 (type 2897) and 5
// (type 1873), read from a boards file in a temporary folder named by RVSIM_CONFIG. Grabbers
// loaded through load() are freed at the end.
class SimFixture : public ::testing::Test {
  protected:
    static constexpr const char* kBoards = R"({
        "timestampFrequency": 250000000,
        "boards": [
            {"index": 0, "type": 2897, "name": "Orvex VX-GEV Quad", "shortName": "VX-GEV4",
             "information": "board zero"},
            {"index": 5, "type": 1873, "name": "Orvex VX-CXP Quad", "shortName": "VX-CXP4",
             "information": "Orvex VX-CXP Quad, serial 10000517"}
        ]})";

    SimFixture();
    ~SimFixture() override;

    // Writes a file into the temporary folder and returns its path.
    std::string writeFile(const std::string& name, const std::string& content) const;
    // Loads an applet description onto a board; fails the test when that fails.
    RvGrabber* load(const std::string& appletJson, unsigned int board = 0);
    // One process, one camera port, one DMA channel with a 4096 x 3072 sensor.
    static std::string applet(unsigned int width, unsigned int height, const char* format,
                              const char* triggerMode = "software", double frameRate = 0);

    TempRuntimeRoot root_{TempRuntimeRoot::Contents{}};
    std::vector<RvGrabber*> grabbers_;
};

// Buffers registered in one memory head of a grabber; freed again on destruction.
class BufferRing {
  public:
    BufferRing(RvGrabber* grabber, std::size_t count, std::size_t size);
    ~BufferRing();
    RvMemHead* head() const { return head_; }
    uint8_t* data(std::size_t index) { return buffers_[index].data(); }

  private:
    RvGrabber* grabber_;
    RvMemHead* head_ = nullptr;
    std::vector<std::vector<uint8_t>> buffers_;
};

// Collects the picture numbers the library reports through the callback, on its thread.
class PictureLog {
  public:
    // The registration record for this log, with the given flags.
    RvApcControl control(uint32_t flags = RV_APC_DELIVERERRORS);
    std::vector<int64_t> pictures() const;
    // Waits until count pictures arrived, at most 5 s.
    bool waitFor(std::size_t count) const;
    // Runs on the acquisition thread inside each callback, after the number was logged.
    std::function<void(int64_t)> onPicture;

  private:
    static int callback(int64_t pictureNumber, void* context);

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<int64_t> pictures_;
};

}  // namespace vaxo::test
