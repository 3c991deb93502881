// The host's cycle through the exports (WaitForIntegration, GetImageAttributes, GetImage) for a
// given number of frames, as a program for scripts/count-host-cycle.sh to run under callgrind.
// Nothing is timed: callgrind counts the instructions and calls of the three exports.
//
// The adapter is loaded with dlopen from the build's runtime root over the simulated library and
// opens one 640x480 Gray8 channel with the strategy "NewestOnly". The channel runs on software
// trigger, so that every cycle starts from the same state: before each cycle the program asks
// the library for one frame and waits until the library's thread has delivered it (callback
// returned) and has gone back to its wait. That happens outside the three exports and is not
// counted; the library's thread does not run during a cycle, and every cycle finds its image
// waiting.
//
// Under callgrind (started with --instr-atstart=no) the program switches instrumentation on for
// the counted calls only, with callgrind's client requests: then neither the set-up, nor the
// trigger and the wait between cycles, nor the library's thread add costs or calls.
//
// Usage: vaxo_host_cycle_count FRAMES [EXPORT]
//   EXPORT: WaitForIntegration, GetImageAttributes or GetImage to count that export only;
//   without it the whole cycle is counted.

#include <dlfcn.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "adapter/HostStructures.h"
#include "adapter/VaxoOrvexAdapter.h"
#include "sim/include/rvlib5_sim.h"

namespace {

constexpr std::uint32_t kResultPending = 4096;
constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
constexpr unsigned kIdleTimeoutMs = 10000;

// Which calls are counted: one export or the whole cycle.
enum class Counted { kCycle, kWaitForIntegration, kGetImageAttributes, kGetImage };

// Runs call with callgrind's instrumentation on when counted, and off otherwise.
template <typename Call>
auto counting(bool counted, Call&& call) {
    if (counted) CALLGRIND_START_INSTRUMENTATION;
    const auto result = call();
    if (counted) CALLGRIND_STOP_INSTRUMENTATION;
    return result;
}

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "host cycle count: %s\n", text.c_str());
    std::exit(1);
}

template <typename Function>
Function bind(void* library, const char* name) {
    auto function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr) fail(std::string("missing symbol ") + name);
    return function;
}

// Bytes per pixel of the host's pixel format code (see acquisition/HostPixelFormat.h).
unsigned bytesPerPixel(std::int32_t code) {
    switch (code) {
        case 0:
            return 1;
        case 9:
            return 2;
        case 7:
        case 2:
            return 3;
        case 1:
            return 4;
        case 11:
            return 6;
        default:
            fail("unknown host pixel format " + std::to_string(code));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) fail("usage: vaxo_host_cycle_count FRAMES [EXPORT]");
    const long frames = std::strtol(argv[1], nullptr, 10);
    if (frames <= 0) fail("FRAMES must be a positive number");
    Counted counted = Counted::kCycle;
    if (argc == 3) {
        if (std::strcmp(argv[2], "WaitForIntegration") == 0) {
            counted = Counted::kWaitForIntegration;
        } else if (std::strcmp(argv[2], "GetImageAttributes") == 0) {
            counted = Counted::kGetImageAttributes;
        } else if (std::strcmp(argv[2], "GetImage") == 0) {
            counted = Counted::kGetImage;
        } else {
            fail(std::string("unknown export ") + argv[2]);
        }
    }
    const auto counts = [counted](Counted call) {
        return counted == Counted::kCycle || counted == call;
    };

    // One board with one process whose only DMA delivers 640x480 Gray8 on software trigger.
    const auto directory = std::filesystem::temp_directory_path() / "vaxo-host-cycle-count";
    std::filesystem::create_directories(directory);
    const std::string applet = (directory / "count.bsx").string();
    std::ofstream(applet) << R"({"name": "HostCycleCount", "frameRate": 0, )"
                          << R"("triggerMode": "software", "processes": [{"cameraPorts": 1, )"
                          << R"("dmas": [{"width": 640, "height": 480, "format": "Gray8"}]}]})";
    const std::string boards = (directory / "boards.json").string();
    std::ofstream(boards) << R"({"boards": [{"index": 0, "type": 1873, "name": "Count"}]})";
    ::setenv("RVSIM_CONFIG", boards.c_str(), 1);
    for (int board = 0; board < 8; ++board) {
        ::unsetenv(("VAXO_ORVEX_APPLET_" + std::to_string(board)).c_str());
    }
    ::setenv("VAXO_ORVEX_APPLET_0", applet.c_str(), 1);
    // The dispatcher's default levels (traces off); its records go to a file.
    ::unsetenv("QUELLOR_LEVELS");
    ::setenv("QUELLOR_FILE", (directory / "adapter.log").c_str(), 1);

    void* rvlib = ::dlopen(VAXO_BENCH_RUNTIME_ROOT "/bin/librvlib5.so", RTLD_NOW | RTLD_LOCAL);
    if (rvlib == nullptr) fail(std::string("dlopen: ") + ::dlerror());
    const auto trigger = bind<decltype(&::RvSim_trigger)>(rvlib, "RvSim_trigger");
    const auto waitIdle = bind<decltype(&::RvSim_waitIdle)>(rvlib, "RvSim_waitIdle");

    void* adapter =
        ::dlopen(VAXO_BENCH_RUNTIME_ROOT "/bin/libVaxoOrvexAdapter.so", RTLD_NOW | RTLD_LOCAL);
    if (adapter == nullptr) fail(std::string("dlopen: ") + ::dlerror());
    const auto getVideoChannel = bind<decltype(&::GetVideoChannel)>(adapter, "GetVideoChannel");
    const auto setupCommonParams =
        bind<decltype(&::SetupCommonParams)>(adapter, "SetupCommonParams");
    const auto writeValue = bind<decltype(&::WriteValue)>(adapter, "WriteValue");
    const auto startAcquisition = bind<decltype(&::StartAcquisition)>(adapter, "StartAcquisition");
    const auto stopAcquisition = bind<decltype(&::StopAcquisition)>(adapter, "StopAcquisition");
    const auto releaseVideoChannel =
        bind<decltype(&::ReleaseVideoChannel)>(adapter, "ReleaseVideoChannel");
    const auto waitForIntegration =
        bind<decltype(&::WaitForIntegration)>(adapter, "WaitForIntegration");
    const auto getImageAttributes =
        bind<decltype(&::GetImageAttributes)>(adapter, "GetImageAttributes");
    const auto getImage = bind<decltype(&::GetImage)>(adapter, "GetImage");

    char errstr[256] = {};
    ChannelDescriptor descriptor{};
    descriptor.hostField = 609;
    if (getVideoChannel(errstr, 0, &descriptor) != 0) fail(std::string("GetVideoChannel: ") + errstr);
    if (descriptor.width != kWidth || descriptor.height != kHeight) {
        fail(std::string("unexpected channel ") + descriptor.name);
    }
    const std::uint64_t handle = descriptor.handle;
    csAIK_CommonParams params{};
    params.width = kWidth;
    params.height = kHeight;
    if (setupCommonParams(errstr, handle, &params) != 0) {
        fail(std::string("SetupCommonParams: ") + errstr);
    }
    if (writeValue(errstr, handle, "AcquisitionStrategy", "NewestOnly") != 0) {
        fail(std::string("AcquisitionStrategy: ") + errstr);
    }
    if (startAcquisition(errstr, handle) != 0) fail(std::string("StartAcquisition: ") + errstr);

    std::vector<unsigned char> host;
    for (long frame = 0; frame < frames; ++frame) {
        if (trigger(0, 0, 1) != 0) fail("RvSim_trigger failed");
        if (waitIdle(0, 0, kIdleTimeoutMs) != 0) fail("the simulated channel does not deliver");
        // The library's thread is idle once its callback has returned, but still has to go back
        // to its wait; a cycle that met it on the way would count contended locks.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // The counted cycle: what the host does for every image.
        std::uint32_t result = 0;
        if (counting(counts(Counted::kWaitForIntegration),
                     [&] { return waitForIntegration(errstr, handle, &result); }) != 0) {
            fail(std::string("WaitForIntegration: ") + errstr);
        }
        // The image is waiting before the cycle starts; a pending answer would make this cycle
        // cost more than the others.
        if (result == kResultPending) fail("WaitForIntegration found no image waiting");
        csAIK_ImageAttributes attributes{};
        attributes.hostField = 56;
        if (counting(counts(Counted::kGetImageAttributes),
                     [&] { return getImageAttributes(errstr, handle, &attributes, &result); }) !=
                0 ||
            result != 0) {
            fail(std::string("GetImageAttributes: ") + errstr);
        }
        const std::size_t bytes = std::size_t{attributes.width} * attributes.height *
                                  bytesPerPixel(attributes.pixelFormat);
        if (bytes != std::size_t{kWidth} * kHeight) fail("unexpected image size");
        if (host.size() != bytes) host.assign(bytes, 0);
        if (counting(counts(Counted::kGetImage),
                     [&] { return getImage(errstr, handle, host.data(), &result); }) != 0 ||
            result != 0) {
            fail(std::string("GetImage: ") + errstr);
        }
    }

    if (stopAcquisition(errstr, handle) != 0) fail(std::string("StopAcquisition: ") + errstr);
    if (releaseVideoChannel(errstr, handle) != 0) {
        fail(std::string("ReleaseVideoChannel: ") + errstr);
    }
    std::printf("host cycle count: %ld frames of %zu bytes\n", frames, host.size());
    return 0;
}
