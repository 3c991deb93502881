/*
 * Builds, once per process, a simulated frame-grabber machine for the fuzz targets: it copies the
 * libraries into a temporary root, writes a boards file and two applets, points the environment at
 * them and loads the adapter through an AdapterHost. It then opens every channel together,
 * collects the distinct feature names, releases them and requires the simulator to be idle again.
 * Simulator controls are looked up by name in the already loaded simulated library and kept in
 * function-local statics.
 */
#include "fuzz/FuzzRuntime.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "adapter/HostStructures.h"
#include "sim/include/rvlib5_sim.h"

namespace vaxo::fuzz {

namespace {

// Three boards: the first two carry one camera each with typed parameters, the third lists no
// cameras and gets no applet below.
constexpr const char* kBoards = R"({"boards": [
  {"index": 0, "type": 2897, "name": "Fuzz GEV", "information": "GigE board",
   "cameraPortCount": 2,
   "cameras": [{"port": 0, "name": "Fuzz GC", "serialNumber": "GC-1", "actionGroups": 2,
     "parameters": [
       {"name": "Width", "type": "integer", "value": 64, "min": 16, "max": 2448},
       {"name": "ExposureTime", "type": "float", "value": 100.0, "min": 10.0, "max": 1000.0},
       {"name": "ReverseX", "type": "boolean", "value": false},
       {"name": "DeviceUserID", "type": "string", "value": "line-1", "maxLength": 63},
       {"name": "PixelFormat", "type": "enumeration", "value": "Mono8",
        "entries": ["Mono8", "Mono10"]},
       {"name": "TriggerSoftware", "type": "command"}]}]},
  {"index": 1, "type": 1873, "name": "Fuzz CXP", "information": "GenICam board",
   "cameraPortCount": 1,
   "cameras": [{"port": 0, "name": "Fuzz CX", "serialNumber": "CX-1",
     "parameters": [{"name": "Gain", "type": "integer", "value": 1, "min": 0, "max": 10}]}]},
  {"index": 2, "type": 2898, "name": "Fuzz Spare", "information": "no applet"}]})";

// One DMA entry as JSON text, always with the sensor size as its maximum window, e.g. dma("Gray8",
// 64, 48) gives width 64, height 48 and maxWidth 128.
std::string dma(const char* format, unsigned width, unsigned height) {
    const std::string sensor = std::to_string(FuzzRuntime::kSensorSize);
    return "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
           ", \"format\": \"" + format + "\", \"maxWidth\": " + sensor +
           ", \"maxHeight\": " + sensor + "}";
}

std::string applet(const std::string& processes) {
    return R"({"name": "Fuzz", "frameRate": 0, "triggerMode": "software", "processes": [)" +
           processes + "]}";
}

}  // namespace

FuzzRuntime& FuzzRuntime::instance() {
    // Built on the first call; a constructor exception reaches that caller, and a later call tries
    // again.
    static FuzzRuntime runtime;
    return runtime;
}

FuzzRuntime::FuzzRuntime() : root_({true, false, true}) {
    root_.copyIn(VAXO_FUZZ_ENXLIB_PATH, "bin/libenxlib.so");
    root_.copyIn(VAXO_FUZZ_GENICAM_PATH, "bin/libvaxo_genicam.so");
    root_.writeFile("share/rvsim/boards.json", kBoards);
    ::setenv("RVSIM_CONFIG", root_.path("share/rvsim/boards.json").c_str(), 1);
    root_.writeFile("applets/gige.bsx", applet("{\"dmas\": [" + dma("Gray8", 64, 48) + ", " +
                                               dma("RGB24", 32, 16) + "]}"));
    root_.writeFile(
        "applets/cxp.bsx",
        applet("{\"dmas\": [" + dma("Gray16", 16, 8) + ", " + dma("RGBA32", 16, 8) +
               "]}, {\"dmas\": [" + dma("RGB48", 16, 8) + ", " + dma("RGB30", 16, 8) + "]}"));
    // Clears applet variables from the surrounding environment first, so only boards 0 and 1 get
    // applets and board 2 stays without one.
    for (int board = 0; board < 8; ++board) {
        ::unsetenv(("VAXO_ORVEX_APPLET_" + std::to_string(board)).c_str());
    }
    ::setenv("VAXO_ORVEX_APPLET_0", root_.path("applets/gige.bsx").c_str(), 1);
    ::setenv("VAXO_ORVEX_APPLET_1", root_.path("applets/cxp.bsx").c_str(), 1);
    host_ = std::make_unique<test::AdapterHost>(root_.adapterPath());

    // The feature names of every working channel, each once.
    char errstr[256] = {};
    // Handles are released only after every channel was read, so all channels are open together
    // while names are collected.
    std::vector<std::uint64_t> handles;
    for (std::int32_t index = 0; index < kChannelCount; ++index) {
        ChannelDescriptor descriptor{};
        descriptor.hostField = 609;
        if (host_->GetVideoChannel(errstr, index, &descriptor) != 0) {
            throw std::runtime_error(std::string("cannot open a channel: ") + errstr);
        }
        handles.push_back(descriptor.handle);
        char name[256];
        // Positions run from 0 until GetFeatureName fails; names seen on an earlier channel are
        // skipped, keeping first-seen order.
        for (std::uint32_t position = 0;
             host_->GetFeatureName(errstr, descriptor.handle, position, name) == 0; ++position) {
            if (std::find(featureNames_.begin(), featureNames_.end(), name) ==
                featureNames_.end()) {
                featureNames_.push_back(name);
            }
        }
    }
    for (const std::uint64_t handle : handles) host_->ReleaseVideoChannel(errstr, handle);
    // Releasing must leave no grabber, memory head or acquisition thread alive in the simulator.
    if (featureNames_.empty() || !simulatorIdle()) {
        throw std::runtime_error("the simulated machine did not come up as expected");
    }
}

bool FuzzRuntime::hostMayWrite(const std::string& name, const std::string& text) {
    if (name != "BufferCount") return true;
    // The number the feature would take: blanks, an optional plus, then decimal digits.
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    // Empty or blank text passes, as does text without leading digits such as "-5", where count
    // stays 0.
    if (at == std::string::npos) return true;
    if (text[at] == '+') ++at;
    std::size_t digits = 0;
    unsigned long long count = 0;
    // At most six digits are read, so count cannot overflow; " +4096" passes, "4097" fails, and
    // "1234567" fails on its seventh digit.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 6; ++at, ++digits) {
        count = count * 10 + static_cast<unsigned>(text[at] - '0');
    }
    const bool moreDigits = at < text.size() && text[at] >= '0' && text[at] <= '9';
    return !moreDigits && count <= 4096;
}

FuzzRuntime::SimChannel FuzzRuntime::simChannel(std::int32_t index) {
    static constexpr SimChannel kChannels[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
    // Indices 0 and 1 are board 0's two DMAs and 2 to 5 board 1's four; any other index, 6
    // included, maps to board 2 DMA 0.
    if (index < 0 || index >= 6) return {2, 0};
    return kChannels[index];
}

void* FuzzRuntime::simSymbol(const char* name) {
    // RTLD_NOLOAD gives a handle only for a library already loaded; dlclose drops the reference
    // this call added, leaving the library and its symbol loaded.
    void* library = ::dlopen((root_.bin() + "/librvlib5.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) throw std::runtime_error("the simulated library is not loaded");
    void* symbol = ::dlsym(library, name);
    ::dlclose(library);
    if (symbol == nullptr) throw std::runtime_error(std::string("missing control ") + name);
    return symbol;
}

int FuzzRuntime::trigger(std::int32_t index, unsigned count) {
    static const auto triggerFrames =
        reinterpret_cast<decltype(&RvSim_trigger)>(simSymbol("RvSim_trigger"));
    static const auto waitIdle =
        reinterpret_cast<decltype(&RvSim_waitIdle)>(simSymbol("RvSim_waitIdle"));
    const SimChannel channel = simChannel(index);
    const int status = triggerFrames(channel.board, channel.dma, count);
    if (status != 0) return status;
    // Waits only after a successful trigger; a non-zero trigger status is returned as is.
    return waitIdle(channel.board, channel.dma, 10000);
}

bool FuzzRuntime::simulatorIdle() {
    static const auto liveCounts =
        reinterpret_cast<decltype(&RvSim_getLiveCounts)>(simSymbol("RvSim_getLiveCounts"));
    RvSimLiveCounts counts{};
    // A failing query counts as not idle.
    return liveCounts(&counts) == 0 && counts.grabbers == 0 && counts.memoryHeads == 0 &&
           counts.acquisitionThreads == 0;
}

}  // namespace vaxo::fuzz
