// What the host is promised about the images it fetches, through the exports of the dlopen'ed
// adapter over the simulated frame-grabber library: start and stop act on a whole applet process,
// a ring always holds the geometry it describes, every image is written exactly as its attributes
// describe it (or refused without a byte written), and failures of the library are reported and
// recovered from.
//
// Host memory is always taken as a demanding host takes it: sized from the reported attributes
// and the host's table of pixel format codes, with a guard page right after the last byte. A
// delivered image is compared with the simulator's test pattern over memory filled with the
// pattern's complement, so every byte must have been written; refused calls leave a marker
// untouched.
//
// Machine: board 0 (GigE type) with one applet of software-triggered channels, 64 x 48 on a
// 1024 x 1024 sensor: process 0 with four Gray8 DMA channels (channels 0 to 3), then processes
// 1 to 6 with one channel each: Gray8, Gray16, RGB24, RGBA32, RGB30, RGB48 (channels 4 to 9).
// DMA ids are numbered across the processes, so channel n is library DMA n.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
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

namespace {

using vaxo::test::AdapterHost;
using vaxo::test::GuardedHostMemory;
using vaxo::test::hostImageBytes;
using vaxo::test::hostPixelFormat;
using vaxo::test::setEnvironment;
using vaxo::test::SimControls;
using vaxo::test::TempRuntimeRoot;
using vaxo::test::unsetEnvironment;

constexpr std::uint32_t kPending = 4096;
constexpr std::uint32_t kFailed = 8192;
constexpr unsigned char kMarker = 0x5A;
constexpr const char* kNotSetUp = "Acquisistion is not setup";
constexpr const char* kNotRunning = "Acquisition is not running";
constexpr const char* kGone =
    "The described image is gone: acquisition was restarted or its buffers re-made since "
    "GetImageAttributes.";

constexpr const char* kBoards = R"({"boards": [
  {"index": 0, "type": 2897, "name": "Orvex GEV", "information": "GigE board"}]})";

std::string dma(const char* format) {
    return std::string(R"({"width": 64, "height": 48, "format": ")") + format +
           R"(", "maxWidth": 1024, "maxHeight": 1024})";
}

std::string process(const std::vector<const char*>& formats) {
    std::string dmas;
    for (const char* format : formats) dmas += (dmas.empty() ? "" : ", ") + dma(format);
    return R"({"dmas": [)" + dmas + "]}";
}

std::string defaultProcesses() {
    std::string processes = process({"Gray8", "Gray8", "Gray8", "Gray8"});
    for (const char* format : {"Gray8", "Gray16", "RGB24", "RGBA32", "RGB30", "RGB48"}) {
        processes += ", " + process({format});
    }
    return processes;
}

// The simulator's frame: its test pattern for this RV_FORMAT, window and picture number (pattern
// step 1), picture number in the first 8 bytes; as planes (red, green, blue) when asked.
std::vector<unsigned char> patternFrame(int rvFormat, bool planar, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t xOffset,
                                        std::uint32_t yOffset, std::uint64_t picture) {
    std::size_t bytes = 1;
    switch (rvFormat) {
        case RV_FORMAT_GRAY16:
            bytes = 2;
            break;
        case RV_FORMAT_COL24:
            bytes = 3;
            break;
        case RV_FORMAT_COL32:
            bytes = 4;
            break;
        case RV_FORMAT_COL48:
            bytes = 6;
            break;
        default:
            break;
    }
    const std::size_t pixels = std::size_t{width} * height;
    std::vector<unsigned char> frame(pixels * bytes);
    const std::uint32_t shift = static_cast<std::uint32_t>((picture - 1) % 256);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t sx = xOffset + x + shift;
            const std::uint32_t sy = yOffset + y;
            vaxo::test::simPatternPixel(rvFormat, sx, sy,
                                        frame.data() + (std::size_t{y} * width + x) * bytes);
        }
    }
    for (std::size_t i = 0; i < 8 && i < frame.size(); ++i) {
        frame[i] = static_cast<unsigned char>(picture >> (8 * i));
    }
    if (!planar || bytes != 3) return frame;
    std::vector<unsigned char> planes(frame.size());
    for (std::size_t i = 0; i < pixels; ++i) {
        planes[i] = frame[3 * i + 2];
        planes[pixels + i] = frame[3 * i + 1];
        planes[2 * pixels + i] = frame[3 * i];
    }
    return planes;
}

// What GetImageAttributes said about the current image.
struct Described {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t code = -2;
};

// The simulator's side of a channel: its RV_FORMAT and window.
struct Pattern {
    int rvFormat;
    std::uint32_t xOffset = 0;
    std::uint32_t yOffset = 0;
};

class ImageContract : public ::testing::Test {
  protected:
    explicit ImageContract(const std::string& processes = defaultProcesses())
        : root({true, false, true}) {
        root.writeFile("share/rvsim/boards.json", kBoards);
        setEnvironment("RVSIM_CONFIG", root.path("share/rvsim/boards.json"));
        root.writeFile("applets/contract.bsx",
                       std::string(R"({"name": "Contract", "frameRate": 100, )") +
                           R"("triggerMode": "software", "processes": [)" + processes + "]}");
        for (int board = 0; board < 8; ++board) {
            unsetEnvironment("VAXO_ORVEX_APPLET_" + std::to_string(board));
        }
        setEnvironment("VAXO_ORVEX_APPLET_0", root.path("applets/contract.bsx"));
        host = std::make_unique<AdapterHost>(root.adapterPath());
        controls = std::make_unique<SimControls>(root, "rvlib5");
    }

    ~ImageContract() override {
        // The last release stops every acquisition and unloads the boards.
        for (auto handle = opened.rbegin(); handle != opened.rend(); ++handle) {
            host->ReleaseVideoChannel(errstr, *handle);
        }
        // Failures injected into the library it shares with later cases end with the case.
        control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
    }

    template <typename Function>
    Function control(const char* name) {
        return controls->get<Function>(name);
    }

    RvSimLiveCounts live() {
        RvSimLiveCounts counts{};
        control<decltype(&RvSim_getLiveCounts)>("RvSim_getLiveCounts")(&counts);
        return counts;
    }

    RvSimCounters counters(unsigned dmaId) {
        RvSimCounters counts{};
        EXPECT_EQ(control<decltype(&RvSim_getCounters)>("RvSim_getCounters")(0, dmaId, &counts), 0);
        return counts;
    }

    std::uint64_t open(std::int32_t index) {
        ChannelDescriptor descriptor{};
        descriptor.hostField = 609;
        EXPECT_EQ(host->GetVideoChannel(errstr, index, &descriptor), 0) << errstr;
        EXPECT_EQ(descriptor.failed, 0) << descriptor.name;
        opened.push_back(descriptor.handle);
        last = descriptor;
        return descriptor.handle;
    }

    // Frames on a software-triggered channel, handled by the adapter before this returns.
    void frames(unsigned dmaId, unsigned count) {
        ASSERT_EQ(control<decltype(&RvSim_trigger)>("RvSim_trigger")(0, dmaId, count), 0);
        ASSERT_EQ(control<decltype(&RvSim_waitIdle)>("RvSim_waitIdle")(0, dmaId, 10000), 0);
    }

    std::int32_t setUpStatus(std::uint64_t handle, std::uint32_t width, std::uint32_t height,
                             std::uint32_t xOffset = 0, std::uint32_t yOffset = 0) {
        csAIK_CommonParams params{};
        params.width = width;
        params.height = height;
        params.xOffset = xOffset;
        params.yOffset = yOffset;
        return host->SetupCommonParams(errstr, handle, &params);
    }

    void setUp(std::uint64_t handle, std::uint32_t width, std::uint32_t height,
               std::uint32_t xOffset = 0, std::uint32_t yOffset = 0) {
        ASSERT_EQ(setUpStatus(handle, width, height, xOffset, yOffset), 0) << errstr;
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

    std::string read(std::uint64_t handle, const char* name) {
        char value[256] = {};
        EXPECT_EQ(host->ReadValue(errstr, handle, name, value), 0) << name << ": " << errstr;
        return value;
    }

    // A frame-grabber parameter of the channel's DMA, through the generic access.
    std::string readLibrary(std::uint64_t handle, const char* key) {
        EXPECT_EQ(host->WriteValue(errstr, handle, "RvFeatureKey", key), 0) << errstr;
        return read(handle, "RvIntValue");
    }

    // WaitForIntegration with an image current, then its attributes.
    void describe(std::uint64_t handle, Described& described) {
        std::uint32_t result = 1;
        ASSERT_EQ(host->WaitForIntegration(errstr, handle, &result), 0) << errstr;
        ASSERT_EQ(result, 0u) << "no image waits";
        csAIK_ImageAttributes attributes{};
        attributes.hostField = 45;
        result = 1;
        ASSERT_EQ(host->GetImageAttributes(errstr, handle, &attributes, &result), 0) << errstr;
        ASSERT_EQ(result, 0u);
        described = {attributes.width, attributes.height, attributes.pixelFormat};
    }

    // Waits (free run) until an image is current, then its attributes.
    void describeNext(std::uint64_t handle, Described& described) {
        std::uint32_t result = kPending;
        for (int attempt = 0; attempt < 1000 && result == kPending; ++attempt) {
            ASSERT_EQ(host->WaitForIntegration(errstr, handle, &result), 0) << errstr;
        }
        ASSERT_EQ(result, 0u) << "no image within 1000 waits";
        describe(handle, described);
    }

    // GetImage into memory sized from the attributes; the image must be the simulator's frame
    // of that picture, every byte written. picture 0: whatever picture the frame carries.
    void deliver(std::uint64_t handle, const Described& described, const Pattern& pattern,
                 std::uint64_t picture) {
        GuardedHostMemory memory(hostImageBytes(described.width, described.height, described.code));
        const bool planar = hostPixelFormat(described.code).planar;
        std::vector<unsigned char> expected =
            patternFrame(pattern.rvFormat, planar, described.width, described.height,
                         pattern.xOffset, pattern.yOffset, picture == 0 ? 1 : picture);
        const bool sameSize = expected.size() == memory.size();
        EXPECT_TRUE(sameSize) << "attributes " << described.width << " x " << described.height
                              << " code " << described.code << " describe " << memory.size()
                              << " bytes; the frame has " << expected.size();
        if (sameSize && picture != 0) {
            for (std::size_t i = 0; i < memory.size(); ++i) {
                memory.data()[i] = static_cast<unsigned char>(~expected[i]);
            }
        } else {
            memory.fill(kMarker);
        }
        std::uint32_t result = 1;
        ASSERT_EQ(host->GetImage(errstr, handle, memory.data(), &result), 0) << errstr;
        ASSERT_EQ(result, 0u);
        if (!sameSize) return;
        if (picture == 0) {
            // The picture number lies in the first 8 bytes of a packed frame.
            ASSERT_FALSE(planar);
            std::uint64_t carried = 0;
            for (std::size_t i = 0; i < 8 && i < memory.size(); ++i) {
                carried |= std::uint64_t{memory.data()[i]} << (8 * i);
            }
            ASSERT_GE(carried, 1u);
            expected = patternFrame(pattern.rvFormat, planar, described.width, described.height,
                                    pattern.xOffset, pattern.yOffset, carried);
        }
        std::size_t wrong = 0;
        std::size_t first = memory.size();
        for (std::size_t i = 0; i < memory.size(); ++i) {
            if (memory.data()[i] != expected[i]) {
                ++wrong;
                first = std::min(first, i);
            }
        }
        EXPECT_EQ(wrong, 0u) << "bytes not the simulator's frame, the first at " << first;
    }

    // GetImage refused with this text; the host memory, sized from the attributes, untouched.
    void refused(std::uint64_t handle, const Described& described, const std::string& text) {
        GuardedHostMemory memory(hostImageBytes(described.width, described.height, described.code));
        memory.fill(kMarker);
        std::uint32_t result = 0;
        EXPECT_EQ(host->GetImage(errstr, handle, memory.data(), &result), 1);
        EXPECT_EQ(result, kFailed);
        EXPECT_EQ(std::string(errstr), text);
        EXPECT_TRUE(std::all_of(memory.data(), memory.data() + memory.size(),
                                [](unsigned char byte) { return byte == kMarker; }))
            << "the refused GetImage wrote into host memory";
    }

    void waitRefused(std::uint64_t handle, const std::string& text) {
        std::uint32_t result = 0;
        EXPECT_EQ(host->WaitForIntegration(errstr, handle, &result), 1);
        EXPECT_EQ(result, kFailed);
        EXPECT_EQ(std::string(errstr), text);
    }

    TempRuntimeRoot root;
    std::unique_ptr<AdapterHost> host;
    std::unique_ptr<SimControls> controls;
    std::vector<std::uint64_t> opened;
    ChannelDescriptor last{};
    char errstr[256] = {};
};

const Pattern kGray8{RV_FORMAT_GRAY};
constexpr std::int32_t kGrayChannel = 4;

TEST_F(ImageContract, StartIsAllOrNothingForTheProcess) {
    std::vector<std::uint64_t> handles;
    for (std::int32_t index = 0; index < 4; ++index) handles.push_back(open(index));
    EXPECT_EQ(host->StopAcquisition(errstr, handles[0]), 0)
        << "a process never started: " << errstr;
    ASSERT_NO_FATAL_FAILURE(setUp(handles[0], 64, 48));
    ASSERT_NO_FATAL_FAILURE(write(handles[2], "BufferCount", "0"));

    EXPECT_EQ(host->StartAcquisition(errstr, handles[1]), 1);
    EXPECT_STREQ(errstr, kNotSetUp);
    for (const std::uint64_t handle : handles) waitRefused(handle, kNotRunning);
    EXPECT_EQ(live().acquisitionThreads, 0u) << "a port of the process runs";

    EXPECT_EQ(setUpStatus(handles[3], 64, 48), 0) << errstr;
    EXPECT_EQ(host->StopAcquisition(errstr, handles[0]), 0) << "all ports stopped: " << errstr;

    // With buffers on every port the process starts as a whole.
    ASSERT_NO_FATAL_FAILURE(write(handles[2], "BufferCount", "5"));
    ASSERT_NO_FATAL_FAILURE(start(handles[0]));
    EXPECT_EQ(live().acquisitionThreads, 4u);
    ASSERT_NO_FATAL_FAILURE(frames(2, 1));
    Described image;
    ASSERT_NO_FATAL_FAILURE(describe(handles[2], image));
    ASSERT_NO_FATAL_FAILURE(deliver(handles[2], image, kGray8, 1));
    ASSERT_NO_FATAL_FAILURE(stop(handles[3]));
    EXPECT_EQ(host->StopAcquisition(errstr, handles[3]), 0) << "stopped again: " << errstr;
}

TEST_F(ImageContract, RefusedSetUpKeepsTheGeometryAndRing) {
    const std::uint64_t handle = open(kGrayChannel);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 640, 480));
    EXPECT_EQ(setUpStatus(handle, 320, 100000), 1);
    EXPECT_STREQ(errstr, "Cannot set RV_HEIGHT");
    EXPECT_EQ(readLibrary(handle, "Width"), "640") << "the width written before is restored";
    EXPECT_EQ(readLibrary(handle, "Height"), "480");

    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
    Described image;
    ASSERT_NO_FATAL_FAILURE(describe(handle, image));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_EQ(image.code, 0);
    ASSERT_NO_FATAL_FAILURE(deliver(handle, image, kGray8, 1));
}

// A geometry parameter written through the generic access after set-up: the next start makes
// the ring anew, and its images are described and delivered with the new geometry.
struct GeometryCase {
    const char* name;
    std::int32_t channel;
    const char* key;
    const char* value;
    int formatBefore;
    std::int32_t codeBefore;
    std::uint32_t width;
    std::uint32_t height;
    int formatAfter;
    std::int32_t codeAfter;
};

void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }

class GeometryWritten : public ImageContract, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryWritten, NextStartDescribesAndDeliversIt) {
    const GeometryCase& c = GetParam();
    const std::uint64_t handle = open(c.channel);
    const auto dmaId = static_cast<unsigned>(c.channel);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(dmaId, 1));
    Described image;
    ASSERT_NO_FATAL_FAILURE(describe(handle, image));
    EXPECT_EQ(image.code, c.codeBefore);
    ASSERT_NO_FATAL_FAILURE(deliver(handle, image, Pattern{c.formatBefore}, 1));
    ASSERT_NO_FATAL_FAILURE(stop(handle));

    ASSERT_NO_FATAL_FAILURE(write(handle, "RvFeatureKey", c.key));
    ASSERT_NO_FATAL_FAILURE(write(handle, "RvIntValue", c.value));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(dmaId, 1));
    ASSERT_NO_FATAL_FAILURE(describe(handle, image));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.code, c.codeAfter);
    ASSERT_NO_FATAL_FAILURE(deliver(handle, image, Pattern{c.formatAfter}, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, GeometryWritten,
    ::testing::Values(
        GeometryCase{"Width", 4, "Width", "320", RV_FORMAT_GRAY, 0, 320, 48, RV_FORMAT_GRAY, 0},
        GeometryCase{"Height", 4, "Height", "100", RV_FORMAT_GRAY, 0, 64, 100, RV_FORMAT_GRAY, 0},
        GeometryCase{"PixelFormatOfRgb24", 6, "PixelFormat", "3", RV_FORMAT_COL24, 7, 64, 48,
                     RV_FORMAT_GRAY, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Every format the simulator delivers, under both transformations.
struct FormatCase {
    const char* name;
    std::int32_t channel;
    int rvFormat;
    const char* transformation;
    std::int32_t code;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name << " " << c.transformation; }

class Formats : public ImageContract, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(Formats, CodeAndBytesAgree) {
    const FormatCase& c = GetParam();
    const std::uint64_t handle = open(c.channel);
    ASSERT_NO_FATAL_FAILURE(write(handle, "Transformation", c.transformation));
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 40, 20, 8, 4));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(static_cast<unsigned>(c.channel), 1));
    Described image;
    ASSERT_NO_FATAL_FAILURE(describe(handle, image));
    EXPECT_EQ(image.width, 40u);
    EXPECT_EQ(image.height, 20u);
    EXPECT_EQ(image.code, c.code);
    if (c.code == -1) {
        // No host size for it: the memory is the guard page itself, so any write faults.
        refused(handle, image,
                "The image's pixel format (RV_FORMAT 5) has no host format code; it cannot be "
                "delivered.");
    } else {
        deliver(handle, image, Pattern{c.rvFormat, 8, 4}, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndTransformations, Formats,
    ::testing::Values(FormatCase{"Gray8", 4, RV_FORMAT_GRAY, "NoTransformation", 0},
                      FormatCase{"Gray8", 4, RV_FORMAT_GRAY, "RGB8PackedToPlanar", 0},
                      FormatCase{"Gray16", 5, RV_FORMAT_GRAY16, "NoTransformation", 9},
                      FormatCase{"Gray16", 5, RV_FORMAT_GRAY16, "RGB8PackedToPlanar", 9},
                      FormatCase{"RGB24", 6, RV_FORMAT_COL24, "NoTransformation", 7},
                      FormatCase{"RGB24", 6, RV_FORMAT_COL24, "RGB8PackedToPlanar", 2},
                      FormatCase{"RGBA32", 7, RV_FORMAT_COL32, "NoTransformation", 1},
                      FormatCase{"RGBA32", 7, RV_FORMAT_COL32, "RGB8PackedToPlanar", 1},
                      FormatCase{"RGB30", 8, RV_FORMAT_COL30, "NoTransformation", -1},
                      FormatCase{"RGB30", 8, RV_FORMAT_COL30, "RGB8PackedToPlanar", -1},
                      FormatCase{"RGB48", 9, RV_FORMAT_COL48, "NoTransformation", 11},
                      FormatCase{"RGB48", 9, RV_FORMAT_COL48, "RGB8PackedToPlanar", 11}),
    [](const auto& info) {
        return std::string(info.param.name) + "_" + info.param.transformation;
    });

// The description of one thread, then a restart with a larger geometry before its GetImage.
class DescribedImageGone : public ImageContract {
  protected:
    void describeThenRestart(std::uint64_t handle, Described& described) {
        ASSERT_NO_FATAL_FAILURE(setUp(handle, 640, 480));
        ASSERT_NO_FATAL_FAILURE(start(handle));
        ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
        ASSERT_NO_FATAL_FAILURE(describe(handle, described));
        ASSERT_EQ(described.width, 640u);
        ASSERT_EQ(described.height, 480u);
        ASSERT_NO_FATAL_FAILURE(stop(handle));
        ASSERT_NO_FATAL_FAILURE(setUp(handle, 800, 600));
        ASSERT_NO_FATAL_FAILURE(start(handle));
        ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
    }

    // A 64 x 48 run with one image waiting.
    void startWithAnImage(std::uint64_t handle) {
        ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
        ASSERT_NO_FATAL_FAILURE(start(handle));
        ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
    }

    // Host threads, one after the other, that each describe the current image and end without
    // fetching it.
    void describeOnThreadsThatEnd(std::uint64_t handle, int threads) {
        for (int thread = 0; thread < threads; ++thread) {
            std::thread([&] {
                Described image;
                describe(handle, image);
            }).join();
        }
    }

    // The describing thread's next full cycle delivers the new geometry.
    void nextCycleWorks(std::uint64_t handle) {
        Described image;
        ASSERT_NO_FATAL_FAILURE(describe(handle, image));
        EXPECT_EQ(image.width, 800u);
        EXPECT_EQ(image.height, 600u);
        ASSERT_NO_FATAL_FAILURE(deliver(handle, image, kGray8, 1));
    }
};

TEST_F(DescribedImageGone, GetImageIsRefusedUntilTheNextCycle) {
    const std::uint64_t handle = open(kGrayChannel);
    Described described;
    ASSERT_NO_FATAL_FAILURE(describeThenRestart(handle, described));
    refused(handle, described, kGone);
    nextCycleWorks(handle);
}

TEST_F(DescribedImageGone, AnotherThreadsDescriptionDoesNotCount) {
    const std::uint64_t handle = open(kGrayChannel);
    Described described;
    ASSERT_NO_FATAL_FAILURE(describeThenRestart(handle, described));
    std::int32_t statuses[2] = {-1, -1};
    std::uint32_t results[2] = {1, 1};
    csAIK_ImageAttributes other{};
    std::thread([&] {
        char text[256] = {};
        statuses[0] = host->WaitForIntegration(text, handle, &results[0]);
        other.hostField = 45;
        statuses[1] = host->GetImageAttributes(text, handle, &other, &results[1]);
    }).join();
    EXPECT_EQ(statuses[0], 0);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(statuses[1], 0);
    EXPECT_EQ(results[1], 0u);
    EXPECT_EQ(other.width, 800u) << "the other thread is told of the new image";
    refused(handle, described, kGone);
    nextCycleWorks(handle);
}

// The describing thread's record outlives any number of other host threads that described and
// ended: its fetch after a re-made ring is refused, never written at the new size into memory
// sized for the old one.
TEST_F(DescribedImageGone, ThreadsThatDescribedAndEndedForgetNoDescription) {
    const std::uint64_t handle = open(kGrayChannel);
    ASSERT_NO_FATAL_FAILURE(startWithAnImage(handle));
    ASSERT_NO_FATAL_FAILURE(describeOnThreadsThatEnd(handle, 40));
    Described described;
    ASSERT_NO_FATAL_FAILURE(describe(handle, described));
    ASSERT_EQ(described.width, 64u);
    ASSERT_NO_FATAL_FAILURE(describeOnThreadsThatEnd(handle, 40));
    ASSERT_NO_FATAL_FAILURE(stop(handle));
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 800, 600));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
    refused(handle, described, kGone);
    nextCycleWorks(handle);
}

// Threads that described without fetching and ended, the channel restarted, then new threads
// (which the system may give the ended threads' ids) that each run a full cycle: every one of
// them gets its image.
TEST_F(DescribedImageGone, NewThreadsInheritNoDescription) {
    const std::uint64_t handle = open(kGrayChannel);
    ASSERT_NO_FATAL_FAILURE(startWithAnImage(handle));
    ASSERT_NO_FATAL_FAILURE(describeOnThreadsThatEnd(handle, 32));
    ASSERT_NO_FATAL_FAILURE(stop(handle));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    for (std::uint64_t picture = 1; picture <= 32 && !HasFailure(); ++picture) {
        ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
        std::thread([&] {
            Described image;
            ASSERT_NO_FATAL_FAILURE(describe(handle, image));
            deliver(handle, image, kGray8, picture);
        }).join();
    }
}

// "Transformation" changes while stopped, and the stopped run's images can still be fetched: a
// fetch writes the layout its thread was told of, whichever is selected by then. A thread that
// described nothing gets the layout selected now.
TEST_F(ImageContract, GetImageWritesTheDescribedLayout) {
    constexpr std::int32_t kRgbChannel = 6;
    const Pattern rgb24{RV_FORMAT_COL24};
    const std::uint64_t handle = open(kRgbChannel);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    const struct {
        const char* describedAs;
        std::int32_t code;
        const char* selectedBeforeTheFetch;
        std::int32_t undescribedCode;
    } steps[] = {{"NoTransformation", 7, "RGB8PackedToPlanar", 2},
                 {"RGB8PackedToPlanar", 2, "NoTransformation", 7}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.describedAs);
        ASSERT_NO_FATAL_FAILURE(write(handle, "Transformation", step.describedAs));
        ASSERT_NO_FATAL_FAILURE(start(handle));
        ASSERT_NO_FATAL_FAILURE(frames(kRgbChannel, 2));
        Described described;
        ASSERT_NO_FATAL_FAILURE(describe(handle, described));
        ASSERT_EQ(described.code, step.code);
        ASSERT_NO_FATAL_FAILURE(stop(handle));
        ASSERT_NO_FATAL_FAILURE(write(handle, "Transformation", step.selectedBeforeTheFetch));
        ASSERT_NO_FATAL_FAILURE(deliver(handle, described, rgb24, 1));
        std::thread([&] {
            ASSERT_NO_FATAL_FAILURE(deliver(handle, {64, 48, step.undescribedCode}, rgb24, 2));
        }).join();
    }
}

// A GetVideoChannel that fails after the open leaves the channel closed.
struct OpenFailureCase {
    const char* name;
    int parameter;
    const char* text;
    bool otherChannelOpen;
};

void PrintTo(const OpenFailureCase& c, std::ostream* out) { *out << c.name; }

class OpenFailure : public ImageContract, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailure, LeavesTheChannelClosed) {
    const OpenFailureCase& c = GetParam();
    std::uint64_t other = 0;
    if (c.otherChannelOpen) other = open(0);
    control<decltype(&RvSim_failParameterRead)>("RvSim_failParameterRead")(
        c.parameter, kGrayChannel, 1, 0, RV_ERR_INVALID_PARAMETER, 0);
    ChannelDescriptor descriptor{};
    descriptor.hostField = 609;
    EXPECT_EQ(host->GetVideoChannel(errstr, kGrayChannel, &descriptor), 1);
    EXPECT_STREQ(errstr, c.text);
    if (descriptor.handle != 0) opened.push_back(descriptor.handle);
    EXPECT_EQ(live().grabbers, c.otherChannelOpen ? 1u : 0u);

    control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
    open(kGrayChannel);
    EXPECT_STREQ(last.name, "Orvex GEV process: 1 dma: 0");
    EXPECT_EQ(last.width, 64u);
    EXPECT_EQ(last.height, 48u);
    if (c.otherChannelOpen) {
        EXPECT_EQ(read(other, "BufferCount"), "5");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, OpenFailure,
    ::testing::Values(OpenFailureCase{"Width", RV_WIDTH, "Cannot get RV_WIDTH", false},
                      OpenFailureCase{"Height", RV_HEIGHT, "Cannot get RV_HEIGHT", false},
                      OpenFailureCase{"WidthBesideAnOpenChannel", RV_WIDTH, "Cannot get RV_WIDTH",
                                      true}),
    [](const auto& info) { return std::string(info.param.name); });

class SingleBuffer : public ImageContract, public ::testing::WithParamInterface<const char*> {};

TEST_P(SingleBuffer, ImagesArrive) {
    const std::uint64_t handle = open(kGrayChannel);
    ASSERT_NO_FATAL_FAILURE(write(handle, "AcquisitionStrategy", GetParam()));
    ASSERT_NO_FATAL_FAILURE(write(handle, "BufferCount", "1"));
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    for (std::uint64_t picture = 1; picture <= 3; ++picture) {
        ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
        Described image;
        ASSERT_NO_FATAL_FAILURE(describe(handle, image));
        ASSERT_NO_FATAL_FAILURE(deliver(handle, image, kGray8, picture));
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, SingleBuffer,
                         ::testing::Values("OldestFirstOverwrite", "NewestOnly", "OldestFirst"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ImageContract, RefusedBufferCountKeepsTheWorkingRing) {
    const std::uint64_t handle = open(kGrayChannel);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    EXPECT_EQ(host->WriteValue(errstr, handle, "BufferCount", "2000000"), 1);
    const std::string text = errstr;
    EXPECT_TRUE(text == "Feature could not be written. (rv error code: -2160)" ||
                text == "rv error code: -2160")
        << text;
    EXPECT_EQ(read(handle, "BufferCount"), "5");

    ASSERT_EQ(control<decltype(&RvSim_setTriggerMode)>("RvSim_setTriggerMode")(0, kGrayChannel,
                                                                               RVSIM_FREE_RUN),
              0);
    ASSERT_NO_FATAL_FAILURE(start(handle));
    Described image;
    ASSERT_NO_FATAL_FAILURE(describeNext(handle, image));
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 48u);
    ASSERT_NO_FATAL_FAILURE(deliver(handle, image, kGray8, 0));
}

// A buffer that cannot be handed back, or a picture whose address cannot be had: the host hears
// the library's code from the next wait and fetch, until the next start.
class LibraryFailure : public ImageContract, public ::testing::WithParamInterface<const char*> {};

TEST_P(LibraryFailure, ReportedUntilTheNextStart) {
    const std::uint64_t handle = open(kGrayChannel);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
    ASSERT_EQ(control<decltype(&RvSim_injectFailure)>("RvSim_injectFailure")(
                  GetParam(), RV_ERR_NOT_AVAILABLE, 1),
              0);
    Described image;
    ASSERT_NO_FATAL_FAILURE(describe(handle, image));
    ASSERT_NO_FATAL_FAILURE(deliver(handle, image, kGray8, 1));
    ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
    const std::string code = "rv error code: " + std::to_string(RV_ERR_NOT_AVAILABLE);
    waitRefused(handle, code);
    refused(handle, image, code);

    control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
    ASSERT_NO_FATAL_FAILURE(stop(handle));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGrayChannel, 1));
    ASSERT_NO_FATAL_FAILURE(describe(handle, image));
    ASSERT_NO_FATAL_FAILURE(deliver(handle, image, kGray8, 1));
}

INSTANTIATE_TEST_SUITE_P(Operations, LibraryFailure,
                         ::testing::Values("Rv_setStatusEx", "Rv_getImagePtrEx"),
                         [](const auto& info) { return std::string(info.param); });

// One process of six Gray8 channels, the DMA id query of its channel 1 failing half-way.
class SixChannelProcess : public ImageContract {
  protected:
    SixChannelProcess()
        : ImageContract(process({"Gray8", "Gray8", "Gray8", "Gray8", "Gray8", "Gray8"})) {}
};

TEST_F(SixChannelProcess, ChannelsAreNamedByTheirDma) {
    control<decltype(&RvSim_failParameterRead)>("RvSim_failParameterRead")(
        RV_DMA_PORT, 0, 0, 1, RV_ERR_INVALID_PARAMETER, -1);
    std::vector<std::string> names;
    std::vector<std::uint64_t> handles;
    for (std::int32_t index = 0;; ++index) {
        ChannelDescriptor descriptor{};
        descriptor.hostField = 609;
        if (host->GetVideoChannel(errstr, index, &descriptor) != 0) {
            EXPECT_STREQ(errstr, "index is not valid");
            break;
        }
        opened.push_back(descriptor.handle);
        handles.push_back(descriptor.handle);
        names.push_back(descriptor.name);
    }
    const std::vector<std::string> expected = {
        "Orvex GEV process: 0 dma: 0", "Orvex GEV process: 0 dma: 2", "Orvex GEV process: 0 dma: 3",
        "Orvex GEV process: 0 dma: 4", "Orvex GEV process: 0 dma: 5"};
    ASSERT_EQ(names, expected);

    ASSERT_NO_FATAL_FAILURE(setUp(handles[0], 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handles[0]));
    // Each channel receives the frames of the library DMA its name gives.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const auto dmaId = static_cast<unsigned>(names[i].back() - '0');
        SCOPED_TRACE(names[i]);
        ASSERT_NO_FATAL_FAILURE(frames(dmaId, 1));
        Described image;
        ASSERT_NO_FATAL_FAILURE(describe(handles[i], image));
        ASSERT_NO_FATAL_FAILURE(deliver(handles[i], image, kGray8, 1));
        EXPECT_EQ(counters(dmaId).buffersHandedBack, 1u);
    }
}

}  // namespace
