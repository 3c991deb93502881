// Channels, acquisition and features through the exports of the real adapter, loaded from a
// temporary runtime root over the simulated frame-grabber library.
//
// Machine of this fixture: board 0 (GigE) with one process of two software-triggered DMA
// channels, board 2 (GenICam) with two processes of one channel each, board 3 without applet.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adapter/HostStructures.h"
#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "tests/support/AdapterHost.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/SimControls.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::test::AdapterHost;
using vaxo::test::setEnvironment;
using vaxo::test::SimControls;
using vaxo::test::TempRuntimeRoot;
using vaxo::test::unsetEnvironment;

// Channel indices run across boards in this order, as the opening tests show: 0 and 1 are board
// 0's two DMAs, 2 and 3 are board 2's two processes, and 4 is the one failed channel of board 3.
constexpr const char* kBoards = R"({"boards": [
  {"index": 0, "type": 2897, "name": "Orvex GEV", "information": "GigE board, serial 1"},
  {"index": 2, "type": 1873, "name": "Orvex CXP", "information": "CoaXPress board"},
  {"index": 3, "type": 2898, "name": "Orvex Spare", "information": "no applet"}]})";

// With a software trigger, frames come only when frames() calls RvSim_trigger.
std::string applet(const char* processes) {
    return std::string(R"({"name": "Test", "frameRate": 0, "triggerMode": "software", )") +
           R"("processes": [)" + processes + "]}";
}

// Index 0 of board 0's applet is this Gray8 channel and index 1 the RGB24 one below; the maximum
// sizes let setUp choose other geometries.
constexpr const char* kGrayDma =
    R"({"width": 64, "height": 48, "format": "Gray8", "maxWidth": 1024, "maxHeight": 1024})";
constexpr const char* kRgbDma =
    R"({"width": 32, "height": 16, "format": "RGB24", "maxWidth": 1024, "maxHeight": 1024})";

// Host memory filled with a marker, so that any write by the adapter shows.
template <typename T>
struct Marked {
    T value;
    // Every byte starts as 0xAB; the cast to void* lets memset fill types that are not trivially
    // copyable.
    Marked() { std::memset(static_cast<void*>(&value), 0xAB, sizeof(T)); }
    T* operator->() { return &value; }
    T* get() { return &value; }
};

template <typename T>
bool untouched(const T& field) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&field);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        if (bytes[i] != 0xAB) return false;
    }
    return true;
}

class AdapterChannels : public ::testing::Test {
  protected:
    AdapterChannels() : root({true, false, true}) {
        root.writeFile("share/rvsim/boards.json", kBoards);
        setEnvironment("RVSIM_CONFIG", root.path("share/rvsim/boards.json"));
        root.writeFile(
            "applets/gige.bsx",
            applet((std::string(R"({"dmas": [)") + kGrayDma + ", " + kRgbDma + "]}").c_str()));
        root.writeFile("applets/cxp.bsx", applet((std::string(R"({"dmas": [)") + kGrayDma +
                                                  R"(]}, {"dmas": [)" + kGrayDma + "]}")
                                                     .c_str()));
        // Clearing the applet variables of boards 0 to 7 before setting only boards 0 and 2 keeps
        // values from the surrounding environment out of the case, and leaves board 3 without an
        // applet.
        for (int board = 0; board < 8; ++board) {
            unsetEnvironment("VAXO_ORVEX_APPLET_" + std::to_string(board));
        }
        setEnvironment("VAXO_ORVEX_APPLET_0", root.path("applets/gige.bsx"));
        setEnvironment("VAXO_ORVEX_APPLET_2", root.path("applets/cxp.bsx"));
        // The controls are bound from the same simulated library the adapter loads, so triggers
        // and injections act on the adapter's own boards.
        host = std::make_unique<AdapterHost>(root.adapterPath());
        controls = std::make_unique<SimControls>(root, "rvlib5");
    }

    ~AdapterChannels() override {
        // What the case left open is released, so that the frame-grabber library it shares with
        // later cases of the program (run whole) is freed and reads their boards afresh.
        for (auto handle = opened.rbegin(); handle != opened.rend(); ++handle) {
            host->ReleaseVideoChannel(errstr, *handle);
        }
        // Failures injected into the library it shares with later cases end with the case.
        control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
    }

    // Opens channel index; expects success and answers the handle.
    std::uint64_t open(std::int32_t index, std::int32_t hostField = 609) {
        Marked<ChannelDescriptor> descriptor;
        descriptor->hostField = hostField;
        EXPECT_EQ(host->GetVideoChannel(errstr, index, descriptor.get()), 0) << errstr;
        last = descriptor.value;
        opened.push_back(descriptor->handle);
        return descriptor->handle;
    }

    // The simulator's controls, bound from the library the adapter loads.
    template <typename Function>
    Function control(const char* name) {
        return controls->get<Function>(name);
    }

    // Waiting for the simulator to go idle makes every triggered frame reach the ring before the
    // case fetches.
    void frames(unsigned dma, unsigned count) {
        ASSERT_EQ(control<decltype(&RvSim_trigger)>("RvSim_trigger")(0, dma, count), 0);
        ASSERT_EQ(control<decltype(&RvSim_waitIdle)>("RvSim_waitIdle")(0, dma, 10000), 0);
    }

    // SetupCommonParams with this geometry; expects success.
    void setUp(std::uint64_t handle, std::uint32_t width, std::uint32_t height,
               std::uint32_t xOffset = 0, std::uint32_t yOffset = 0) {
        // Fields not set here keep the marker bytes.
        Marked<csAIK_CommonParams> params;
        params->width = width;
        params->height = height;
        params->xOffset = xOffset;
        params->yOffset = yOffset;
        ASSERT_EQ(host->SetupCommonParams(errstr, handle, params.get()), 0) << errstr;
    }

    std::string read(std::uint64_t handle, const char* name) {
        // Zero-filled, so a value that came back short still reads as a terminated string.
        char value[256] = {};
        EXPECT_EQ(host->ReadValue(errstr, handle, name, value), 0) << name << ": " << errstr;
        return value;
    }

    void write(std::uint64_t handle, const char* name, const char* value) {
        ASSERT_EQ(host->WriteValue(errstr, handle, name, value), 0) << name << ": " << errstr;
    }

    // The host's cycle until nothing waits: picture numbers received, and the failures
    // reported on the way (OldestFirst's losses).
    struct Fetched {
        std::vector<std::uint64_t> pictures;
        std::vector<std::string> failures;
    };
    Fetched fetchAll(std::uint64_t handle, bool planar) {
        Fetched fetched;
        // At most 100 rounds, so a stream that never runs dry fails the case instead of hanging.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::uint32_t result = 1;
            EXPECT_EQ(host->WaitForIntegration(errstr, handle, &result), 0) << errstr;
            // 4096 is the answer when no image waits, as
            // WaitingWithoutImagesIsPendingAndTouchesNothing checks, and it ends the fetch.
            if (result == 4096) return fetched;
            Marked<csAIK_ImageAttributes> attributes;
            attributes->hostField = 45;
            // A failing attribute read answers 8192; its message is recorded and the loop goes on,
            // because the images that waited are still there.
            if (host->GetImageAttributes(errstr, handle, attributes.get(), &result) != 0) {
                EXPECT_EQ(result, 8192u);
                fetched.failures.push_back(errstr);
                continue;
            }
            const std::size_t pixels =
                static_cast<std::size_t>(attributes->width) * attributes->height;
            // Three bytes per pixel is enough for the gray and the RGB channels alike.
            std::vector<unsigned char> memory(pixels * 3);
            EXPECT_EQ(host->GetImage(errstr, handle, memory.data(), &result), 0) << errstr;
            EXPECT_EQ(result, 0u);
            // The picture number fills the first 8 bytes of the packed frame; planes hold the
            // last channel of each pixel first.
            unsigned char packed[8];
            for (std::size_t byte = 0; byte < 8; ++byte) {
                // Packed byte b is channel b % 3 of pixel b / 3, which a planar frame stores in
                // plane 2 - b % 3; byte 4, for instance, is read from memory[pixels + 1].
                packed[byte] = planar ? memory[(2 - byte % 3) * pixels + byte / 3] : memory[byte];
            }
            std::uint64_t picture = 0;
            std::memcpy(&picture, packed, sizeof(picture));
            fetched.pictures.push_back(picture);
        }
        ADD_FAILURE() << "images keep coming";
        return fetched;
    }

    TempRuntimeRoot root;
    std::unique_ptr<AdapterHost> host;
    std::unique_ptr<SimControls> controls;
    // Shared by every call of the case, so it holds the last message the adapter wrote.
    char errstr[256] = {};
    ChannelDescriptor last{};
    std::vector<std::uint64_t> opened;
};

TEST_F(AdapterChannels, OpeningNumbersTheChannelsAndTheLastReleaseTearsDown) {
    // Handles here are the index plus one: index 0 gives 1, index 1 gives 2, and index 3 gives 4.
    EXPECT_EQ(open(0), 1u);
    EXPECT_STREQ(last.name, "Orvex GEV process: 0 dma: 0");
    EXPECT_STREQ(last.boardInformation, "GigE board, serial 1");
    EXPECT_EQ(last.width, 64u);
    EXPECT_EQ(last.height, 48u);
    EXPECT_EQ(last.failed, 0);
    // The descriptor's function pointers are the adapter's own exports.
    EXPECT_EQ(last.getImage, host->symbol("GetImage"));
    EXPECT_EQ(last.releaseVideoChannel, host->symbol("ReleaseVideoChannel"));

    EXPECT_EQ(open(1), 2u);
    EXPECT_STREQ(last.name, "Orvex GEV process: 0 dma: 1");
    EXPECT_EQ(open(3), 4u);
    EXPECT_STREQ(last.name, "Orvex CXP process: 1 dma: 0");

    Marked<ChannelDescriptor> again;
    again->hostField = 609;
    // Opening an index that is already open fails, and again->handle shows the existing handle
    // even so.
    EXPECT_EQ(host->GetVideoChannel(errstr, 0, again.get()), 1);
    EXPECT_STREQ(errstr, "Handle already exists");
    EXPECT_EQ(again->handle, 1u) << "the handle is written before the open fails";
    // -1 and 5 lie outside the five channels 0 to 4.
    for (const std::int32_t index : {-1, 5}) {
        EXPECT_EQ(host->GetVideoChannel(errstr, index, again.get()), 1);
        EXPECT_STREQ(errstr, "index is not valid");
    }

    const auto boardProbes = control<decltype(&RvSim_callCount)>("RvSim_callCount");
    // Board probes so far, compared after the reopen to show that the boards were enumerated
    // again.
    const std::int64_t probes = boardProbes("Rv_getBoardType");
    for (const std::uint64_t handle : {1u, 2u, 4u}) {
        EXPECT_EQ(host->ReleaseVideoChannel(errstr, handle), 0) << errstr;
    }
    // Once released, a handle is refused by every call, including another release.
    EXPECT_EQ(host->ReleaseVideoChannel(errstr, 1), 1);
    EXPECT_STREQ(errstr, "Invalid channelID");
    EXPECT_EQ(host->StartAcquisition(errstr, 1), 1);
    EXPECT_STREQ(errstr, "Invalid channelID");

    EXPECT_EQ(open(0), 1u) << "a new board set numbers from 1 again";
    EXPECT_GE(boardProbes("Rv_getBoardType"), probes + 8) << "the boards were enumerated anew";
}

TEST_F(AdapterChannels, FeatureEntryPointsOnlyForAHostFieldAbove608) {
    for (const std::int32_t hostField : {608, 609}) {
        Marked<ChannelDescriptor> descriptor;
        descriptor->hostField = hostField;
        ASSERT_EQ(host->GetVideoChannel(errstr, 0, descriptor.get()), 0) << errstr;
        // With host field 608 the feature entry points and releaseVideoChannel keep the marker;
        // with 609 they are written. The reserved fields stay untouched in both cases.
        EXPECT_EQ(untouched(descriptor->getFeatureName), hostField == 608);
        EXPECT_EQ(untouched(descriptor->releaseVideoChannel), hostField == 608);
        EXPECT_TRUE(untouched(descriptor->reserved32));
        EXPECT_TRUE(untouched(descriptor->reserved600));
        EXPECT_TRUE(untouched(descriptor->reserved632));
        EXPECT_EQ(descriptor->setupCommonParams, host->symbol("SetupCommonParams"));
        ASSERT_EQ(host->ReleaseVideoChannel(errstr, descriptor->handle), 0);
    }
}

TEST_F(AdapterChannels, ABoardWithoutAppletIsOneFailedChannel) {
    // Index 4 is board 3, which has no applet variable, so it opens as a failed channel with no
    // geometry.
    const std::uint64_t handle = open(4);
    EXPECT_EQ(last.failed, 1);
    EXPECT_EQ(last.width, 0u);
    EXPECT_EQ(last.height, 0u);
    EXPECT_STREQ(last.name, "Orvex Spare: Invalid Applet ");
    EXPECT_STREQ(last.boardInformation, "no applet");
    EXPECT_EQ(host->StartAcquisition(errstr, handle), 1);
    const std::string reason = errstr;
    // The start failure names the environment variable to set for this board.
    EXPECT_NE(reason.find("VAXO_ORVEX_APPLET_3"), std::string::npos) << reason;
    char value[256];
    // Feature reads fail with the same reason as the start.
    EXPECT_EQ(host->ReadValue(errstr, handle, "BufferCount", value), 1);
    EXPECT_EQ(reason, errstr);
    std::uint32_t result = 0;
    EXPECT_EQ(host->WaitForIntegration(errstr, handle, &result), 1);
    // Waiting on a failed channel answers 8192, the same code as waiting when acquisition is not
    // running.
    EXPECT_EQ(result, 8192u);
}

struct CycleCase {
    const char* strategy;
    const char* transformation;
    std::uint32_t dma;
    std::vector<std::uint64_t> pictures;  // what the host gets of 6 frames in a ring of 4
    std::vector<std::string> failures;
};

void PrintTo(const CycleCase& c, std::ostream* out) {
    *out << c.strategy << "/" << c.transformation << " dma " << c.dma;
}

class AdapterCycle : public AdapterChannels, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(AdapterCycle, SetUpStartFetchStop) {
    const CycleCase& c = GetParam();
    // Channel index and DMA number coincide here because both channels belong to board 0.
    const std::uint64_t handle = open(static_cast<std::int32_t>(c.dma));
    write(handle, "AcquisitionStrategy", c.strategy);
    write(handle, "Transformation", c.transformation);
    write(handle, "BufferCount", "4");
    // A 40x20 window at offset 8, 4, made while acquisition is stopped.
    setUp(handle, 40, 20, 8, 4);
    ASSERT_EQ(host->StartAcquisition(errstr, handle), 0) << errstr;
    frames(c.dma, 6);
    const Fetched fetched = fetchAll(handle, std::string(c.transformation) == "RGB8PackedToPlanar");
    EXPECT_EQ(fetched.pictures, c.pictures);
    EXPECT_EQ(fetched.failures, c.failures);
    ASSERT_EQ(host->StopAcquisition(errstr, handle), 0) << errstr;
    std::uint32_t result = 0;
    // After the stop, a wait fails with 8192 and does not answer 4096.
    EXPECT_EQ(host->WaitForIntegration(errstr, handle, &result), 1);
    EXPECT_STREQ(errstr, "Acquisition is not running");
    EXPECT_EQ(result, 8192u);
}

// Six frames in a ring of four: OldestFirstOverwrite yields 4, 5 and 6, NewestOnly yields only 6,
// and OldestFirst yields the first four and then reports the two it lost. The planar cases use DMA
// 1, the RGB24 channel.
INSTANTIATE_TEST_SUITE_P(
    StrategiesAndTransformations, AdapterCycle,
    ::testing::Values(CycleCase{"OldestFirstOverwrite", "NoTransformation", 0, {4, 5, 6}, {}},
                      CycleCase{"NewestOnly", "NoTransformation", 0, {6}, {}},
                      CycleCase{"OldestFirst",
                                "NoTransformation",
                                0,
                                {1, 2, 3, 4},
                                {"2 images lost due buffer overflow"}},
                      CycleCase{"OldestFirstOverwrite", "RGB8PackedToPlanar", 1, {4, 5, 6}, {}},
                      CycleCase{"NewestOnly", "RGB8PackedToPlanar", 1, {6}, {}},
                      CycleCase{"OldestFirst",
                                "RGB8PackedToPlanar",
                                1,
                                {1, 2, 3, 4},
                                {"2 images lost due buffer overflow"}}),
    [](const auto& info) {
        return std::string(info.param.strategy) + "_" + info.param.transformation + "_" +
               std::to_string(info.param.dma);
    });

TEST_F(AdapterChannels, WaitingWithoutImagesIsPendingAndTouchesNothing) {
    const std::uint64_t handle = open(0);
    std::uint32_t result = 0;
    EXPECT_EQ(host->WaitForIntegration(errstr, handle, &result), 1);
    // The wait is checked before any setup, so the error here is only that nothing runs yet.
    EXPECT_STREQ(errstr, "Acquisition is not running");
    EXPECT_EQ(result, 8192u);
    EXPECT_EQ(host->StartAcquisition(errstr, handle), 1);
    // Acquisition cannot start before SetupCommonParams.
    EXPECT_STREQ(errstr, "Acquisistion is not setup");
    setUp(handle, 64, 48);
    ASSERT_EQ(host->StartAcquisition(errstr, handle), 0) << errstr;
    std::strcpy(errstr, "unchanged");
    // With acquisition running but no frame triggered, the wait succeeds, answers 4096 and leaves
    // errstr as it was.
    EXPECT_EQ(host->WaitForIntegration(errstr, handle, &result), 0);
    EXPECT_EQ(result, 4096u);
    Marked<std::array<unsigned char, 64 * 48>> memory;
    // GetImage likewise answers 4096 and writes nothing into the host memory.
    EXPECT_EQ(host->GetImage(errstr, handle, memory.get(), &result), 0);
    EXPECT_EQ(result, 4096u);
    EXPECT_TRUE(untouched(memory.value));
    EXPECT_STREQ(errstr, "unchanged");
}

struct AttributesCase {
    std::uint32_t dma;
    const char* transformation;
    std::int32_t hostField;
    std::int32_t formatCode;
};

class AdapterAttributes : public AdapterChannels,
                          public ::testing::WithParamInterface<AttributesCase> {};

TEST_P(AdapterAttributes, DescribeTheCurrentImage) {
    const AttributesCase& c = GetParam();
    const std::uint64_t handle = open(static_cast<std::int32_t>(c.dma));
    write(handle, "Transformation", c.transformation);
    setUp(handle, 40, 20, 8, 4);
    ASSERT_EQ(host->StartAcquisition(errstr, handle), 0) << errstr;
    frames(c.dma, 1);
    Marked<csAIK_ImageAttributes> attributes;
    attributes->hostField = c.hostField;
    std::uint32_t result = 1;
    ASSERT_EQ(host->GetImageAttributes(errstr, handle, attributes.get(), &result), 0) << errstr;
    EXPECT_EQ(result, 0u);
    const csAIK_ImageAttributes& a = attributes.value;
    // Every geometry group of the attributes repeats the 40x20 window at offset 8, 4.
    EXPECT_EQ(std::vector<std::uint32_t>({a.width, a.height, a.width2, a.xOffset, a.yOffset,
                                          a.width3, a.height3, a.xOffset2, a.yOffset2}),
              std::vector<std::uint32_t>({40, 20, 40, 8, 4, 40, 20, 8, 4}));
    EXPECT_EQ(a.pixelFormat, c.formatCode);
    EXPECT_TRUE(untouched(a.reserved44));
    // The timestamp is written only for a host field above 44, and reserved44 is never written.
    EXPECT_EQ(untouched(a.timestamp), c.hostField <= 44);
    if (c.hostField > 44) {
        EXPECT_GT(a.timestamp, 0u);
    }
}

// On the Gray8 channel the format code stays 0 under both transformations; on the RGB24 channel it
// depends on the transformation.
INSTANTIATE_TEST_SUITE_P(FormatsAndHostFields, AdapterAttributes,
                         ::testing::Values(AttributesCase{0, "NoTransformation", 44, 0},
                                           AttributesCase{0, "RGB8PackedToPlanar", 45, 0},
                                           AttributesCase{1, "NoTransformation", 45, 7},
                                           AttributesCase{1, "RGB8PackedToPlanar", 44, 2}));

TEST_F(AdapterChannels, UnreadableOffsetsKeepTheHostsValues) {
    const std::uint64_t handle = open(0);
    // The ring is made while the offsets cannot be read; its images are described without them.
    control<decltype(&RvSim_failParameterRead)>("RvSim_failParameterRead")(
        RV_XOFFSET, 0, 1, 0, RV_ERR_INVALID_PARAMETER, 0);
    setUp(handle, 64, 48);
    ASSERT_EQ(host->StartAcquisition(errstr, handle), 0) << errstr;
    frames(0, 1);
    Marked<csAIK_ImageAttributes> attributes;
    attributes->hostField = 44;
    std::uint32_t result = 1;
    ASSERT_EQ(host->GetImageAttributes(errstr, handle, attributes.get(), &result), 0) << errstr;
    // The offsets the host supplied stay as they were, marker bytes included.
    EXPECT_TRUE(untouched(attributes->xOffset));
    EXPECT_TRUE(untouched(attributes->yOffset)) << "the second read is skipped as well";
    // The second offset pair repeats whatever the first holds, even the unchanged marker.
    EXPECT_EQ(attributes->xOffset2, attributes->xOffset);
    EXPECT_EQ(attributes->yOffset2, attributes->yOffset);
    EXPECT_EQ(attributes->width, 64u);
}

TEST_F(AdapterChannels, RefusedOffsetsStillRemakeTheBuffers) {
    const std::uint64_t handle = open(0);
    write(handle, "BufferCount", "3");
    Marked<csAIK_CommonParams> params;
    params->width = 32;
    params->height = 16;
    // The refused offset does not fail the setup: SetupCommonParams still answers 0, and the
    // three-buffer ring still delivers picture 1.
    params->xOffset = 5000;  // beyond the sensor
    params->yOffset = 0;
    ASSERT_EQ(host->SetupCommonParams(errstr, handle, params.get()), 0) << errstr;
    ASSERT_EQ(host->StartAcquisition(errstr, handle), 0) << errstr;
    frames(0, 1);
    EXPECT_EQ(fetchAll(handle, false).pictures, std::vector<std::uint64_t>{1});
    params->width = 100000;
    // A width the channel refuses does fail the setup, and the message names the parameter.
    EXPECT_EQ(host->SetupCommonParams(errstr, handle, params.get()), 1);
    EXPECT_STREQ(errstr, "Cannot set RV_WIDTH");
}

// OldestFirst reports the frames lost since its previous report, not the run's total.
TEST_F(AdapterChannels, OldestFirstReportsTheLossesSinceItsLastReport) {
    const std::uint64_t handle = open(0);
    write(handle, "AcquisitionStrategy", "OldestFirst");
    write(handle, "BufferCount", "2");
    // Two buffers and four frames: two pictures arrive and two frames are lost.
    setUp(handle, 64, 48);
    ASSERT_EQ(host->StartAcquisition(errstr, handle), 0) << errstr;
    frames(0, 4);
    const Fetched first = fetchAll(handle, false);
    EXPECT_EQ(first.pictures.size(), 2u);
    EXPECT_EQ(first.failures, std::vector<std::string>{"2 images lost due buffer overflow"});
    // Five more frames lose three, and the report says 3, not the run's total of 5.
    frames(0, 5);
    const Fetched second = fetchAll(handle, false);
    EXPECT_EQ(second.pictures.size(), 2u);
    EXPECT_EQ(second.failures, std::vector<std::string>{"3 images lost due buffer overflow"});
}

// A frame-grabber parameter written by name reaches the DMA channel of its own channel.
TEST_F(AdapterChannels, ParameterByNameReachesItsOwnDma) {
    const std::uint64_t first = open(0);
    const std::uint64_t second = open(1);
    setUp(second, 32, 16);
    // RvFeatureKey chooses the library parameter that RvIntValue reads and writes on this
    // channel's DMA.
    write(second, "RvFeatureKey", "Width");
    write(second, "RvIntValue", "24");
    EXPECT_EQ(read(second, "RvIntValue"), "24");
    write(first, "RvFeatureKey", "Width");
    // Channel 0 still reads 64, so the write reached only DMA 1.
    EXPECT_EQ(read(first, "RvIntValue"), "64") << "DMA 0 keeps its width";
    // The library's own view: DMA 1's next run (its ring re-made by the start) is 24 wide.
    ASSERT_EQ(host->StartAcquisition(errstr, second), 0) << errstr;
    frames(1, 1);
    std::uint32_t result = 1;
    ASSERT_EQ(host->WaitForIntegration(errstr, second, &result), 0) << errstr;
    Marked<csAIK_ImageAttributes> attributes;
    attributes->hostField = 44;
    ASSERT_EQ(host->GetImageAttributes(errstr, second, attributes.get(), &result), 0) << errstr;
    EXPECT_EQ(attributes->width, 24u);
}

TEST_F(AdapterChannels, StartAndStopActOnTheWholeProcess) {
    const std::uint64_t first = open(0);
    const std::uint64_t second = open(1);
    setUp(first, 16, 16);
    ASSERT_EQ(host->StartAcquisition(errstr, first), 0) << errstr;
    // Starting through the first channel also starts the second one's DMA, so frames on DMA 1
    // reach the second handle.
    frames(1, 2);
    EXPECT_EQ(fetchAll(second, false).pictures, (std::vector<std::uint64_t>{1, 2}));
    ASSERT_EQ(host->StopAcquisition(errstr, second), 0) << errstr;
    std::uint32_t result = 0;
    // Stopping through the second channel stopped the first one too.
    EXPECT_EQ(host->WaitForIntegration(errstr, first, &result), 1);
    EXPECT_STREQ(errstr, "Acquisition is not running");
}

TEST_F(AdapterChannels, FeatureExports) {
    const std::uint64_t handle = open(0);
    std::vector<std::string> names;
    char name[256];
    // Names are read until GetFeatureName fails, which ends the list.
    for (std::uint32_t i = 0; host->GetFeatureName(errstr, handle, i, name) == 0; ++i) {
        names.push_back(name);
    }
    ASSERT_GE(names.size(), 2u);
    // The list ends with the interface ID and then the version.
    EXPECT_EQ(names[names.size() - 2], "OrvAdapterInterfaceID");
    EXPECT_EQ(names.back(), "OrvAdapterVersion");
    EXPECT_EQ(read(handle, "OrvAdapterVersion"), "3.0.0");
    EXPECT_EQ(read(handle, "OrvAdapterInterfaceID"), "1049384");
    // The version cannot be written.
    EXPECT_EQ(host->WriteValue(errstr, handle, "OrvAdapterVersion", "4.0.0"), 1);
    for (const char* expected :
         {"AcquisitionStrategy", "BufferCount", "InitializeCameraConnector", "RvFeatureKey"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }

    std::int32_t type = 0;
    ASSERT_EQ(host->GetFeatureType(errstr, handle, "AcquisitionStrategy", &type), 0) << errstr;
    // AcquisitionStrategy has type 1, and its enum entry 1 is OldestFirstOverwrite.
    EXPECT_EQ(type, 1);
    char text[256];
    ASSERT_EQ(host->GetValidEnum(errstr, handle, "AcquisitionStrategy", 1, text), 0) << errstr;
    EXPECT_STREQ(text, "OldestFirstOverwrite");
    ASSERT_EQ(host->GetFeatureAttr(errstr, handle, "BufferCount", 1, text), 0) << errstr;
    EXPECT_STREQ(text, "Number of buffers on this stream.");
    // The GigE camera library is not in this runtime: the connector says so, nothing else fails.
    EXPECT_EQ(host->ExecuteCommand(errstr, handle, "InitializeCameraConnector"), 1);
    EXPECT_NE(
        std::string(errstr).find(TempRuntimeRoot::libraryFile("enxlib") + " cannot be loaded"),
        std::string::npos)
        << errstr;

    // Each call is given a null pointer in one argument and must answer 1 with the exact message
    // paired with it; the messages are matched word for word.
    const std::vector<std::pair<std::function<std::int32_t()>, const char*>> nulls = {
        {[&] { return host->GetFeatureName(errstr, handle, 0, nullptr); },
         "Feature name is an invalid ptr"},
        {[&] { return host->GetFeatureType(errstr, handle, nullptr, &type); },
         "Feature name is an invalid pointer"},
        {[&] { return host->GetFeatureType(errstr, handle, "BufferCount", nullptr); },
         "Feature type is an invalid pointer"},
        {[&] { return host->GetFeatureAttr(errstr, handle, "BufferCount", 1, nullptr); },
         "Invalid result pointer"},
        {[&] { return host->GetValidEnum(errstr, handle, "AcquisitionStrategy", 0, nullptr); },
         "Value pointer is invalid"},
        {[&] { return host->ReadValue(errstr, handle, nullptr, text); },
         "Feature name is an invalid ptr"},
        {[&] { return host->WriteValue(errstr, handle, "BufferCount", nullptr); },
         "Value ptr is invalid"},
        {[&] { return host->ExecuteCommand(errstr, handle, nullptr); },
         "Feature name is an invalid ptr"},
        {[&] { return host->GetImageAttributes(errstr, handle, nullptr, nullptr); },
         "acqResult is an invalid Pointer"},
        {[&] { return host->SetupCommonParams(errstr, handle, nullptr); },
         "csAIK_CommonParams is an invalid pointer"},
        {[&] { return host->GetVideoChannel(errstr, 0, nullptr); },
         "Video channel pointer is invalid"},
    };
    // errstr is checked after each call, so each message must come from the call just made.
    for (const auto& [call, expected] : nulls) {
        EXPECT_EQ(call(), 1) << expected;
        EXPECT_STREQ(errstr, expected);
    }
}

}  // namespace
