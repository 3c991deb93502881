#pragma once
// The dlopen'ed adapter over the simulated frame-grabber library, driven through its exports as
// a host drives it, for cases that pin one promise to the host each. Host memory is sized from
// the image attributes alone, with a guard page right after its last byte; a delivered image is
// compared byte for byte with the simulator's test pattern of the picture it must be.
//
// Machine (unless a case gives processes of its own): board 0 (GigE type) with one applet of
// software-triggered channels on a 1024 x 1024 sensor, each channel in an applet process of its
// own (so that a start or stop of one moves no other), channel n on library DMA n: 0 Gray8
// 64 x 48, 1 RGB30 64 x 48 (a format no host code describes), 2 Gray8 640 x 480 (images of many
// pages).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapter/HostStructures.h"
#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "tests/support/AdapterHost.h"
#include "tests/support/GuardedHostMemory.h"
#include "tests/support/HostPixelFormats.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/SimControls.h"
#include "tests/support/SimPattern.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {

class HostContractRig : public ::testing::Test {
  protected:
    static constexpr std::int32_t kGray = 0;
    static constexpr std::int32_t kRgb30 = 1;
    static constexpr std::int32_t kLargeGray = 2;
    static constexpr std::uint32_t kPending = 4096;
    static constexpr std::uint32_t kFailed = 8192;
    static constexpr const char* kGone =
        "The described image is gone: acquisition was restarted or its buffers re-made since "
        "GetImageAttributes.";

    HostContractRig()
        : HostContractRig(dma("Gray8", 64, 48) + ", " + dma("RGB30", 64, 48) + ", " +
                          dma("Gray8", 640, 480)) {}

    // Another machine: the applet's processes (a JSON list's content), still software-triggered
    // on board 0. The applet file lies in <root>/applets.
    explicit HostContractRig(const std::string& processes) : root_({true, false, true}) {
        root_.writeFile("share/rvsim/boards.json", R"({"boards": [
  {"index": 0, "type": 2897, "name": "Orvex GEV", "information": "GigE board"}]})");
        setEnvironment("RVSIM_CONFIG", root_.path("share/rvsim/boards.json"));
        root_.writeFile("applets/contract.bsx",
                        R"({"name": "Contract", "triggerMode": "software", "processes": [)" +
                            processes + "]}");
        for (int board = 0; board < 8; ++board) {
            unsetEnvironment("VAXO_ORVEX_APPLET_" + std::to_string(board));
        }
        setEnvironment("VAXO_ORVEX_APPLET_0", root_.path("applets/contract.bsx"));
        host = std::make_unique<AdapterHost>(root_.adapterPath());
        controls_ = std::make_unique<SimControls>(root_, "rvlib5");
    }

    ~HostContractRig() override {
        // The last release stops every acquisition and unloads the board.
        for (auto handle = opened_.rbegin(); handle != opened_.rend(); ++handle) {
            host->ReleaseVideoChannel(errstr, *handle);
        }
        // Failures injected into the library it shares with later cases end with the case.
        control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
    }

    template <typename Function>
    Function control(const char* name) const {
        return controls_->get<Function>(name);
    }

    // An applet process of one channel of this format and size on a 1024 x 1024 sensor, with
    // more keys of the channel when given.
    static std::string dma(const char* format, int width, int height,
                           const std::string& more = "") {
        return std::string(R"({"dmas": [{"format": ")") + format + R"(", "width": )" +
               std::to_string(width) + R"(, "height": )" + std::to_string(height) +
               R"(, "maxWidth": 1024, "maxHeight": 1024)" + more + "}]}";
    }

    const TempRuntimeRoot& root() const { return root_; }

    RvSimCounters counters(std::int32_t channel) const {
        RvSimCounters counts{};
        EXPECT_EQ(control<decltype(&RvSim_getCounters)>("RvSim_getCounters")(
                      0, static_cast<unsigned>(channel), &counts),
                  0);
        return counts;
    }

    std::uint64_t open(std::int32_t channel) {
        ChannelDescriptor descriptor{};
        descriptor.hostField = 609;
        EXPECT_EQ(host->GetVideoChannel(errstr, channel, &descriptor), 0) << errstr;
        EXPECT_EQ(descriptor.failed, 0) << descriptor.name;
        opened_.push_back(descriptor.handle);
        return descriptor.handle;
    }

    // count frames on the channel, handled by the adapter before this returns.
    void frames(std::int32_t channel, unsigned count) {
        const auto dma = static_cast<unsigned>(channel);
        ASSERT_EQ(control<decltype(&RvSim_trigger)>("RvSim_trigger")(0, dma, count), 0);
        ASSERT_EQ(control<decltype(&RvSim_waitIdle)>("RvSim_waitIdle")(0, dma, 10000), 0);
    }

    void setUp(std::uint64_t handle, std::uint32_t width, std::uint32_t height,
               std::uint32_t xOffset = 0, std::uint32_t yOffset = 0) {
        csAIK_CommonParams params{};
        params.width = width;
        params.height = height;
        params.xOffset = xOffset;
        params.yOffset = yOffset;
        ASSERT_EQ(host->SetupCommonParams(errstr, handle, &params), 0) << errstr;
    }

    void start(std::uint64_t handle) {
        ASSERT_EQ(host->StartAcquisition(errstr, handle), 0) << errstr;
    }

    void stop(std::uint64_t handle) {
        ASSERT_EQ(host->StopAcquisition(errstr, handle), 0) << errstr;
    }

    void write(std::uint64_t handle, const char* name, const char* value) {
        ASSERT_EQ(host->WriteValue(errstr, handle, name, value), 0) << name << ": " << errstr;
    }

    // A frame-grabber parameter written through the generic access by name.
    void writeByName(std::uint64_t handle, const char* key, const char* value) {
        ASSERT_NO_FATAL_FAILURE(write(handle, "RvFeatureKey", key));
        ASSERT_NO_FATAL_FAILURE(write(handle, "RvIntValue", value));
    }

    // WaitForIntegration with an image waiting.
    void wait(std::uint64_t handle) {
        std::uint32_t result = 1;
        ASSERT_EQ(host->WaitForIntegration(errstr, handle, &result), 0) << errstr;
        ASSERT_EQ(result, 0u) << "no image waits";
    }

    void describe(std::uint64_t handle, csAIK_ImageAttributes& attributes) {
        attributes = {};
        attributes.hostField = 45;
        std::uint32_t result = 1;
        ASSERT_EQ(host->GetImageAttributes(errstr, handle, &attributes, &result), 0) << errstr;
        ASSERT_EQ(result, 0u);
    }

    // Host memory for the image the attributes describe and the host's table of format codes.
    static std::unique_ptr<GuardedHostMemory> memoryFor(const csAIK_ImageAttributes& attributes) {
        return std::make_unique<GuardedHostMemory>(
            hostImageBytes(attributes.width, attributes.height, attributes.pixelFormat));
    }

    // Memory for that Gray8 picture, filled with its complement: every byte the adapter leaves
    // unwritten shows.
    static std::unique_ptr<GuardedHostMemory> memoryAgainst(const csAIK_ImageAttributes& attributes,
                                                            std::uint64_t picture) {
        auto memory = memoryFor(attributes);
        const std::vector<unsigned char> frame = grayFrame(attributes, picture);
        for (std::size_t i = 0; i < memory->size() && i < frame.size(); ++i) {
            memory->data()[i] = static_cast<unsigned char>(~frame[i]);
        }
        return memory;
    }

    // The simulator's Gray8 frame of this picture (pattern step 1) for the window the attributes
    // give, picture number in its first 8 bytes.
    static std::vector<unsigned char> grayFrame(const csAIK_ImageAttributes& attributes,
                                                std::uint64_t picture) {
        std::vector<unsigned char> frame(std::size_t{attributes.width} * attributes.height);
        const auto shift = static_cast<std::uint32_t>((picture - 1) % 256);
        for (std::uint32_t y = 0; y < attributes.height; ++y) {
            for (std::uint32_t x = 0; x < attributes.width; ++x) {
                simPatternPixel(RV_FORMAT_GRAY, attributes.xOffset + x + shift,
                                attributes.yOffset + y,
                                &frame[std::size_t{y} * attributes.width + x]);
            }
        }
        for (std::size_t i = 0; i < 8 && i < frame.size(); ++i) {
            frame[i] = static_cast<unsigned char>(picture >> (8 * i));
        }
        return frame;
    }

    // The memory holds exactly that Gray8 picture, every byte written.
    static void expectGrayPicture(const GuardedHostMemory& memory,
                                  const csAIK_ImageAttributes& attributes, std::uint64_t picture) {
        ASSERT_EQ(attributes.pixelFormat, 0);
        const std::vector<unsigned char> expected = grayFrame(attributes, picture);
        ASSERT_EQ(memory.size(), expected.size());
        std::size_t wrong = 0;
        std::size_t first = memory.size();
        for (std::size_t i = 0; i < memory.size(); ++i) {
            if (memory.data()[i] != expected[i]) {
                ++wrong;
                first = std::min(first, i);
            }
        }
        EXPECT_EQ(wrong, 0u) << "bytes not picture " << picture
                             << " of the simulator, the first at " << first;
    }

    // GetImage into memory sized from the attributes; it must deliver that picture.
    void deliver(std::uint64_t handle, const csAIK_ImageAttributes& attributes,
                 std::uint64_t picture) {
        const auto memory = memoryAgainst(attributes, picture);
        std::uint32_t result = 1;
        ASSERT_EQ(host->GetImage(errstr, handle, memory->data(), &result), 0) << errstr;
        ASSERT_EQ(result, 0u);
        expectGrayPicture(*memory, attributes, picture);
    }

    // WaitForIntegration, GetImageAttributes and GetImage of one picture; answers the attributes.
    csAIK_ImageAttributes cycle(std::uint64_t handle, std::uint64_t picture) {
        csAIK_ImageAttributes attributes{};
        wait(handle);
        if (!HasFatalFailure()) describe(handle, attributes);
        if (!HasFatalFailure()) deliver(handle, attributes, picture);
        return attributes;
    }

  private:
    TempRuntimeRoot root_;  // first made, last gone

  protected:
    std::unique_ptr<AdapterHost> host;
    char errstr[256] = {};

  private:
    std::unique_ptr<SimControls> controls_;
    std::vector<std::uint64_t> opened_;
};

}  // namespace vaxo::test
