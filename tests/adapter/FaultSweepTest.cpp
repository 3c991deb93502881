// Fault sweep: every operation of the simulated frame-grabber and camera libraries, as the
// libraries list them, fails once (its first call) and always, while a host drives a full
// session through the exports of the loaded adapter: open both channels, set up, start,
// acquire, features, both camera connectors (initialise, detect, parameters, start, stop, GigE
// action commands), stop, release. Each run must end with the failure reported by the export
// that met it, every text NUL-terminated, and nothing left behind: no grabber, memory head,
// acquisition thread, camera or board handle, no thread of the process, no leak.
//
// One test case per operation and mode, each in a process of its own (ctest), with one runtime
// root per process: the libraries listed at registration are the very modules the adapter loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "adapter/HostStructures.h"
#include "sim/include/enxlib.h"
#include "sim/include/enxlib_sim.h"
#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "sim/include/vaxo_genicam.h"
#include "sim/include/vaxo_genicam_sim.h"
#include "tests/support/AdapterHost.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/SimControls.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::test::AdapterHost;
using vaxo::test::setEnvironment;
using vaxo::test::SimControls;
using vaxo::test::TempRuntimeRoot;
using vaxo::test::unsetEnvironment;

// Board 0: GigE board, its applet given as a configuration file; board 1: GenICam board. One
// software-triggered Gray8 channel and one camera port each, one camera per port with a
// parameter of every kind.
constexpr const char* kCameraParameters = R"("parameters": [
  {"name": "Gain", "type": "integer", "value": 5, "min": 0, "max": 48},
  {"name": "ExposureTime", "type": "float", "value": 100.5, "min": 10, "max": 1000000},
  {"name": "ReverseX", "type": "boolean", "value": false},
  {"name": "DeviceUserID", "type": "string", "value": "cam", "maxLength": 64},
  {"name": "PixelFormat", "type": "enumeration", "entries": ["Mono8", "Mono12"]},
  {"name": "UserSetLoad", "type": "command"}])";

std::string boardsFile() {
    return std::string(R"({"boards": [
  {"index": 0, "type": 2897, "name": "Orvex GEV", "information": "GigE board",
   "cameraPortCount": 1, "cameras": [{"port": 0, "name": "Lynx", )") +
           kCameraParameters + R"(}]},
  {"index": 1, "type": 1873, "name": "Orvex CXP", "information": "GenICam board",
   "cameraPortCount": 1, "cameras": [{"port": 0, "name": "Cx", )" +
           kCameraParameters + "}]}]}";
}

constexpr const char* kApplet = R"({"name": "Sweep", "frameRate": 0, "triggerMode": "software",
  "processes": [{"cameraPorts": 1, "dmas": [{"width": 64, "height": 48, "format": "Gray8",
  "maxWidth": 1024, "maxHeight": 1024}]}]})";

// The library whose operation fails.
enum class Library { Rv, Enx, Ocm };

// The runtime root of this process with the three simulated libraries loaded from it, and
// their controls.
class SweepRuntime {
  public:
    static SweepRuntime& instance() {
        static SweepRuntime runtime;
        return runtime;
    }

    const TempRuntimeRoot& root() const { return root_; }

    // Every operation the libraries list that takes an injected failure.
    struct Operation {
        Library library;
        std::string name;
    };
    const std::vector<Operation>& operations() const { return operations_; }

    std::int64_t calls(Library library, const std::string& name) const {
        switch (library) {
            case Library::Rv:
                return rvCalls_(name.c_str());
            case Library::Enx:
                return enxCalls_(name.c_str());
            case Library::Ocm:
                return ocmCalls_(name.c_str());
        }
        return -1;
    }

    bool inject(Library library, const std::string& name, bool always) const {
        switch (library) {
            case Library::Rv:
                return rvInject_(name.c_str(), RV_ERR_NOT_AVAILABLE, always) == 0;
            case Library::Enx:
                return enxInject_(name.c_str(), ENX_ERR_INTERNAL, always) == 0;
            case Library::Ocm:
                return ocmInject_(name.c_str(), OCM_ERR_INTERNAL, always) == 0;
        }
        return false;
    }

    void clearInjections() const {
        rvlib_->get<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
        enxlib_->get<decltype(&EnxSim_clearInjections)>("EnxSim_clearInjections")();
        genicam_->get<decltype(&OcmSim_clearInjections)>("OcmSim_clearInjections")();
    }

    // Frames on the software-triggered channel of a board, handled before this returns.
    void trigger(unsigned board, unsigned count) const {
        if (rvlib_->get<decltype(&RvSim_trigger)>("RvSim_trigger")(board, 0, count) == 0) {
            rvlib_->get<decltype(&RvSim_waitIdle)>("RvSim_waitIdle")(board, 0, 10000);
        }
    }

    // One more Rv_FreeLibraries, for each one of a case that the library refused: the library
    // counts its initialisations for the whole process, and the next case must reach the
    // outermost release again.
    void freeLibraries(std::int64_t times) const {
        const auto release = rvlib_->get<decltype(&Rv_FreeLibraries)>("Rv_FreeLibraries");
        for (std::int64_t i = 0; i < times; ++i) release();
    }

    // The camera libraries start each case afresh: what a failed release left in them (a board,
    // a library handle) would otherwise stand in the next case's way.
    void resetCameraLibraries() const {
        enxlib_->get<decltype(&EnxSim_reset)>("EnxSim_reset")();
        genicam_->get<decltype(&OcmSim_reset)>("OcmSim_reset")();
    }

    RvSimLiveCounts rvLive() const {
        RvSimLiveCounts counts{};
        rvlib_->get<decltype(&RvSim_getLiveCounts)>("RvSim_getLiveCounts")(&counts);
        return counts;
    }
    EnxSimLiveCounts enxLive() const {
        EnxSimLiveCounts counts{};
        enxlib_->get<decltype(&EnxSim_getLiveCounts)>("EnxSim_getLiveCounts")(&counts);
        return counts;
    }
    OcmSimLiveCounts ocmLive() const {
        OcmSimLiveCounts counts{};
        genicam_->get<decltype(&OcmSim_getLiveCounts)>("OcmSim_getLiveCounts")(&counts);
        return counts;
    }

  private:
    SweepRuntime() : root_({true, false, true}) {
        root_.copyLibrary(VAXO_TEST_ENXLIB_PATH, "enxlib");
        root_.copyLibrary(VAXO_TEST_GENICAM_PATH, "vaxo_genicam");
        root_.writeFile("share/rvsim/boards.json", boardsFile());
        setEnvironment("RVSIM_CONFIG", root_.path("share/rvsim/boards.json"));
        root_.writeFile("applets/sweep.bsx", kApplet);
        root_.writeFile("applets/sweep.tcz", R"({"applet": "sweep.bsx", "values": [
            {"dma": 0, "name": "ChannelLabel", "value": "configured"}]})");
        for (int board = 0; board < 8; ++board) {
            unsetEnvironment("VAXO_ORVEX_APPLET_" + std::to_string(board));
        }
        setEnvironment("VAXO_ORVEX_APPLET_0", root_.path("applets/sweep.tcz"));
        setEnvironment("VAXO_ORVEX_APPLET_1", root_.path("applets/sweep.bsx"));
        // Loaded from the root, so the adapter's later loads of the same paths share them.
        rvlib_ = std::make_unique<SimControls>(root_, "rvlib5");
        enxlib_ = std::make_unique<SimControls>(root_, "enxlib");
        genicam_ = std::make_unique<SimControls>(root_, "vaxo_genicam");
        rvCalls_ = rvlib_->get<decltype(rvCalls_)>("RvSim_callCount");
        enxCalls_ = enxlib_->get<decltype(enxCalls_)>("EnxSim_callCount");
        ocmCalls_ = genicam_->get<decltype(ocmCalls_)>("OcmSim_callCount");
        rvInject_ = rvlib_->get<decltype(rvInject_)>("RvSim_injectFailure");
        enxInject_ = enxlib_->get<decltype(enxInject_)>("EnxSim_injectFailure");
        ocmInject_ = genicam_->get<decltype(ocmInject_)>("OcmSim_injectFailure");
        list(Library::Rv, rvlib_->get<decltype(&RvSim_operationName)>("RvSim_operationName"));
        list(Library::Enx, enxlib_->get<decltype(&EnxSim_operationName)>("EnxSim_operationName"));
        list(Library::Ocm, genicam_->get<decltype(&OcmSim_operationName)>("OcmSim_operationName"));
        clearInjections();
    }

    // The operations a library lists that take an injected failure (a probe, cleared again).
    template <typename NameOf>
    void list(Library library, NameOf nameOf) {
        for (int index = 0; const char* name = nameOf(index); ++index) {
            if (inject(library, name, false)) operations_.push_back({library, name});
        }
    }

    TempRuntimeRoot root_;
    std::unique_ptr<SimControls> rvlib_;
    std::unique_ptr<SimControls> enxlib_;
    std::unique_ptr<SimControls> genicam_;
    decltype(&RvSim_callCount) rvCalls_ = nullptr;
    decltype(&EnxSim_callCount) enxCalls_ = nullptr;
    decltype(&OcmSim_callCount) ocmCalls_ = nullptr;
    decltype(&RvSim_injectFailure) rvInject_ = nullptr;
    decltype(&EnxSim_injectFailure) enxInject_ = nullptr;
    decltype(&OcmSim_injectFailure) ocmInject_ = nullptr;
    std::vector<Operation> operations_;
};

struct SweepCase {
    Library library;
    std::string operation;  // empty: nothing fails
    bool always;
};

std::vector<SweepCase> sweepCases() {
    std::vector<SweepCase> cases{{Library::Rv, "", false}};
    for (const auto& operation : SweepRuntime::instance().operations()) {
        cases.push_back({operation.library, operation.name, false});
        cases.push_back({operation.library, operation.name, true});
    }
    return cases;
}

void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << (c.operation.empty() ? "nothing fails" : c.operation) << (c.always ? " always" : "");
}

std::string caseName(const ::testing::TestParamInfo<SweepCase>& info) {
    if (info.param.operation.empty()) return "NothingFails";
    return info.param.operation + (info.param.always ? "_Always" : "_Once");
}

// Threads of this process right now. The first thread a process starts may bring a sanitizer's
// own background thread along, so one is started and joined before the first count. GoogleTest
// on Windows watches each thread that uses its per-thread state (SCOPED_TRACE, failures) with a
// thread of its own; the main thread's watcher is started here too.
std::size_t threadCount() {
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        SCOPED_TRACE("the watcher of this thread");
        return true;
    }();
    (void)warmedUp;
    return vaxo::test::processThreadCount();
}

// A thread that was joined may still be in the system's list for a moment after the join
// returned (seen on a busy machine, where that moment can be long). The count a case starts from
// is therefore one that has held for a while, and the count it ends with may take its time to
// come down.

// The thread count once it has not changed for 20 ms (or after two seconds).
std::size_t steadyThreadCount() {
    const auto start = std::chrono::steady_clock::now();
    std::size_t count = threadCount();
    auto since = start;
    for (auto now = start;
         now - since < std::chrono::milliseconds(20) && now - start < std::chrono::seconds(2);
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::size_t next = threadCount();
        if (next != count) since = std::chrono::steady_clock::now();
        count = next;
    }
    return count;
}

// The thread count once it has come down to at most `limit`, or after two seconds.
std::size_t settledThreadCount(std::size_t limit) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::size_t count = threadCount();
    while (count > limit && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = threadCount();
    }
    return count;
}

// Failures the adapter absorbs by design where they are met, so that no export fails there:
// the operation and the step (its beginning) that met it.
const std::vector<std::pair<std::string, std::string>> kAbsorbed = {
    // Statuses the adapter does not examine.
    {"Rv_InitLibraries", "GetVideoChannel"},
    {"Rv_FreeLibraries", "ReleaseVideoChannel"},
    // The hand-back: the image was delivered; the buffer left with the library is reported by
    // the next wait ("rv error code: "), not by this step.
    {"Rv_setStatusEx", "GetImage"},
    // A negative board type means that no board has the index.
    {"Rv_getBoardType", "GetVideoChannel"},
    // The DMA id query takes a failed status with a usable value.
    {"Rv_getParameter", "GetVideoChannel"},
    // Releases: nothing is left for the host to do.
    {"Rv_FreeGrabber", "ReleaseVideoChannel"},
    {"Rv_DelMem", "SetupCommonParams"},
    {"Rv_DelMem", "ReleaseVideoChannel"},
    {"Rv_FreeMemHead", "SetupCommonParams"},
    {"Rv_FreeMemHead", "ReleaseVideoChannel"},
    {"Enx_freeBoard", "ReleaseVideoChannel"},
    {"Enx_freeCamera", "ReleaseVideoChannel"},
    {"Enx_disconnectCamera", "ReleaseVideoChannel"},
    {"Ocm_close", "ExecuteCommand CloseCameraConnector"},
    // The acquisition thread's failures are logged; the time stamp queries only stamp. A picture
    // whose address fails is reported by the host's next wait, not by the library's thread.
    {"Rv_getImageEx", "frames"},
    {"Rv_getParameterEx", "frames"},
    {"Rv_getImagePtrEx", "frames"},
    // A camera that cannot be fetched, described or connected is missing after "Detect".
    {"Enx_getCameraByIndex", "ExecuteCommand Detect"},
    {"Enx_getCameraInfo", "ExecuteCommand Detect"},
    {"Enx_connectCamera", "ExecuteCommand Detect"},
    {"Ocm_getCamera", "ExecuteCommand Detect"},
    {"Ocm_getCameraInfo", "ExecuteCommand Detect"},
    {"Ocm_connectCamera", "ExecuteCommand Detect"},
};

bool absorbed(const std::string& operation, const std::string& step) {
    return std::any_of(kAbsorbed.begin(), kAbsorbed.end(), [&](const auto& entry) {
        return entry.first == operation && step.rfind(entry.second, 0) == 0;
    });
}

// Releases whose failure leaves the resource with its library, which frees it only when it is
// itself released (the frame-grabber library's outermost Rv_FreeLibraries) or never: the
// counts of that library are not checked.
const std::set<std::string> kReleases = {"Rv_FreeGrabber", "Enx_freeBoard", "Enx_freeCamera",
                                         "Enx_disconnectCamera", "Ocm_close"};

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
  protected:
    // One step of the session: what the host did, the status, the text it got, and whether the
    // failing operation was called for the first time during it.
    struct Step {
        std::string what;
        std::int32_t status;
        std::string error;
        bool met;
        bool past = false;  // GetVideoChannel past the last channel: the end of the list
    };

    FaultSweep() : runtime(SweepRuntime::instance()) {}

    // Calls of the failing operation during this case: the libraries count for the whole
    // process, and a program run whole runs every case in one.
    std::int64_t failingCalls() const {
        const SweepCase& c = GetParam();
        return c.operation.empty() ? 0 : runtime.calls(c.library, c.operation) - callsBefore;
    }

    // Runs one export with a host text buffer that holds no NUL, and records the step.
    std::int32_t call(const std::string& what, const std::function<std::int32_t(char*)>& body) {
        char errstr[256];
        std::memset(errstr, 0x7f, sizeof(errstr));
        const std::int64_t before = failingCalls();
        const std::int32_t status = body(errstr);
        const bool met = before == 0 && failingCalls() > 0;
        EXPECT_TRUE(status == 0 || status == 1) << what << ": status " << status;
        std::string error;
        if (status != 0) {
            const void* end = std::memchr(errstr, '\0', sizeof(errstr));
            EXPECT_NE(end, nullptr) << what << ": the error text is not NUL-terminated";
            if (end != nullptr) error = errstr;
            EXPECT_FALSE(error.empty()) << what << ": failed without a text";
        }
        steps.push_back({what, status, error, met});
        return status;
    }

    // The library's acquisition thread at work: frames delivered and handled.
    void frames(unsigned board, unsigned count) {
        const std::int64_t before = failingCalls();
        runtime.trigger(board, count);
        steps.push_back(
            {"frames of board " + std::to_string(board), 0, "", before == 0 && failingCalls() > 0});
    }

    // Opens every channel the adapter offers, in index order until it refuses the index.
    // Answers the working ones by board; the failed ones count as reports.
    struct Channel {
        std::uint64_t handle;
        unsigned board;
    };
    std::vector<Channel> openAll() {
        std::vector<Channel> channels;
        for (std::int32_t index = 0; index < 8; ++index) {
            ChannelDescriptor descriptor{};
            descriptor.hostField = 609;
            std::memset(descriptor.name, 0x7f, sizeof(descriptor.name));
            if (call("GetVideoChannel " + std::to_string(index), [&](char* errstr) {
                    return host->GetVideoChannel(errstr, index, &descriptor);
                }) != 0) {
                if (steps.back().error == "index is not valid") steps.back().past = true;
                // A failure after the open leaves the channel open under the handle written.
                if (descriptor.handle != 0) opened.push_back(descriptor.handle);
                break;
            }
            opened.push_back(descriptor.handle);
            const bool terminated = std::memchr(descriptor.name, '\0', sizeof(descriptor.name));
            EXPECT_TRUE(terminated) << "channel " << index << ": name not NUL-terminated";
            const std::string name = terminated ? descriptor.name : "";
            if (descriptor.failed != 0) {
                EXPECT_FALSE(name.empty()) << "a failed channel without a text";
                steps.back().status = 1;  // the failed channel is the report
                steps.back().error = name;
                failedChannels = true;
            } else {
                channels.push_back({descriptor.handle, name.rfind("Orvex GEV", 0) == 0 ? 0u : 1u});
            }
        }
        return channels;
    }

    std::string read(std::uint64_t handle, const char* name) {
        char value[256];
        std::memset(value, 0x7f, sizeof(value));
        if (call(std::string("ReadValue ") + name,
                 [&](char* errstr) { return host->ReadValue(errstr, handle, name, value); }) != 0) {
            return "<failed>";
        }
        const bool terminated = std::memchr(value, '\0', sizeof(value)) != nullptr;
        EXPECT_TRUE(terminated) << name << ": the value is not NUL-terminated";
        return terminated ? value : "<unterminated>";
    }

    void write(std::uint64_t handle, const char* name, const char* value) {
        call(std::string("WriteValue ") + name + " " + value,
             [&](char* errstr) { return host->WriteValue(errstr, handle, name, value); });
    }

    void execute(std::uint64_t handle, const char* name) {
        call(std::string("ExecuteCommand ") + name,
             [&](char* errstr) { return host->ExecuteCommand(errstr, handle, name); });
    }

    // The host's fetch cycle until nothing waits; answers the images received.
    unsigned fetch(std::uint64_t handle) {
        unsigned images = 0;
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::uint32_t result = 1;
            if (call("WaitForIntegration",
                     [&](char* errstr) {
                         return host->WaitForIntegration(errstr, handle, &result);
                     }) != 0 ||
                result == 4096) {
                return images;
            }
            csAIK_ImageAttributes attributes{};
            attributes.hostField = 45;
            call("GetImageAttributes", [&](char* errstr) {
                return host->GetImageAttributes(errstr, handle, &attributes, &result);
            });
            std::vector<unsigned char> memory(64 * 48);
            if (call("GetImage",
                     [&](char* errstr) {
                         return host->GetImage(errstr, handle, memory.data(), &result);
                     }) == 0 &&
                result == 0) {
                ++images;
            }
        }
        return images;
    }

    // Everything a host does with one channel and its board's camera connector.
    struct Outcome {
        unsigned images = 0;
        std::string gain;
        std::string cameraName;
    };
    Outcome session(std::uint64_t handle, unsigned board, bool gige) {
        Outcome outcome;
        char name[256];
        for (std::uint32_t i = 0; i < 3; ++i) {
            call("GetFeatureName",
                 [&](char* errstr) { return host->GetFeatureName(errstr, handle, i, name); });
        }
        write(handle, "BufferCount", "3");
        csAIK_CommonParams params{};
        params.width = 32;
        params.height = 16;
        call("SetupCommonParams",
             [&](char* errstr) { return host->SetupCommonParams(errstr, handle, &params); });
        read(handle, "TimestampFrequency");
        write(handle, "RvFeatureKey", "ChannelLabel");
        write(handle, "RvStringValue", "swept");
        read(handle, "RvStringValue");
        write(handle, "RvFeatureKey", "Width");
        read(handle, "RvIntValue");
        write(handle, "RvFeatureKey", "FrameRate");
        write(handle, "RvFloatValue", "0");
        // OldestFirst asks the library for its losses with every image.
        write(handle, "AcquisitionStrategy", gige ? "OldestFirstOverwrite" : "OldestFirst");

        execute(handle, "InitializeCameraConnector");
        execute(handle, "Detect");
        outcome.cameraName = read(handle, "CameraName");
        const std::vector<std::pair<const char*, const char*>> parameters = {
            {"Gain", "CameraIntValue"},
            {"ExposureTime", "CameraFloatValue"},
            {"ReverseX", "CameraBooleanValue"},
            {"DeviceUserID", "CameraStringValue"},
            {"PixelFormat", "CameraEnumerationValue"}};
        const std::vector<const char*> values = {"7", "250.5", "True", "swept", "Mono12"};
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            write(handle, "CameraFeatureKey", parameters[i].first);
            write(handle, parameters[i].second, values[i]);
            const std::string value = read(handle, parameters[i].second);
            if (i == 0) outcome.gain = value;
        }
        write(handle, "CameraFeatureKey", "UserSetLoad");
        execute(handle, "CameraCommand");
        if (gige) {
            write(handle, "EnxActionCommand_DeviceKeyRemote", "11");
            write(handle, "EnxActionCommand_GroupKeyRemote", "5");
            execute(handle, "EnxActionCommand_ApplyGroupRemote");
            write(handle, "EnxActionCommand_DeviceKeyLocal", "11");
            execute(handle, "EnxActionCommand_Send");
        }
        execute(handle, "StartAcquisition");

        call("StartAcquisition",
             [&](char* errstr) { return host->StartAcquisition(errstr, handle); });
        frames(board, 2);
        outcome.images = fetch(handle);
        read(handle, "FrameCountSinceLastStart");
        call("StopAcquisition",
             [&](char* errstr) { return host->StopAcquisition(errstr, handle); });

        execute(handle, "StopAcquisition");
        if (!gige) execute(handle, "CloseCameraConnector");
        return outcome;
    }

    void releaseAll() {
        for (const std::uint64_t handle : opened) {
            call("ReleaseVideoChannel",
                 [&](char* errstr) { return host->ReleaseVideoChannel(errstr, handle); });
        }
        opened.clear();
    }

    std::string transcript() const {
        std::string text;
        for (const Step& step : steps) {
            text += "  " + step.what + (step.met ? " [met the failure]" : "") + ": " +
                    std::to_string(step.status) + (step.error.empty() ? "" : " " + step.error) +
                    "\n";
        }
        return text;
    }

    SweepRuntime& runtime;
    std::unique_ptr<AdapterHost> host;
    std::vector<std::uint64_t> opened;
    std::vector<Step> steps;
    std::int64_t callsBefore = 0;
    bool failedChannels = false;
};

TEST_P(FaultSweep, HostSessionReportsTheFailureAndLeavesNothingBehind) {
    const SweepCase& c = GetParam();
    const std::size_t threads = steadyThreadCount();
    host = std::make_unique<AdapterHost>(runtime.root().adapterPath());
    // Counts from the cases before, when the program runs whole: what a failed release left in
    // a library stays there for the rest of the process.
    runtime.resetCameraLibraries();
    const RvSimLiveCounts rvBefore = runtime.rvLive();
    if (!c.operation.empty()) {
        callsBefore = runtime.calls(c.library, c.operation);
        ASSERT_TRUE(runtime.inject(c.library, c.operation, c.always));
    }

    std::vector<Outcome> outcomes;
    for (const Channel& channel : openAll()) {
        outcomes.push_back(session(channel.handle, channel.board, channel.board == 0));
    }
    releaseAll();
    runtime.clearInjections();
    if (c.operation == "Rv_FreeLibraries") {
        runtime.freeLibraries(c.always ? failingCalls()
                                       : std::min<std::int64_t>(failingCalls(), 1));
    }
    SCOPED_TRACE("the session:\n" + transcript());

    const bool released = kReleases.count(c.operation) != 0;
    const RvSimLiveCounts rv = runtime.rvLive();
    EXPECT_EQ(rv.grabbers, rvBefore.grabbers);
    EXPECT_EQ(rv.memoryHeads, rvBefore.memoryHeads);
    EXPECT_EQ(rv.acquisitionThreads, rvBefore.acquisitionThreads);
    if (!released || c.library != Library::Rv) {
        EXPECT_EQ(rv.reclaimedGrabbers, rvBefore.reclaimedGrabbers)
            << "the library freed a grabber the adapter left";
        EXPECT_EQ(rv.reclaimedMemoryHeads, rvBefore.reclaimedMemoryHeads);
    }
    if (!released || c.library != Library::Enx) {
        const EnxSimLiveCounts enx = runtime.enxLive();
        EXPECT_EQ(enx.boards, 0u);
        EXPECT_EQ(enx.cameraHandles, 0u);
        EXPECT_EQ(enx.connectedCameras, 0u);
        EXPECT_EQ(enx.acquiringCameras, 0u);
    }
    if (!released || c.library != Library::Ocm) {
        const OcmSimLiveCounts ocm = runtime.ocmLive();
        EXPECT_EQ(ocm.libraryHandles, 0u);
        EXPECT_EQ(ocm.cameraHandles, 0u);
        EXPECT_EQ(ocm.connectedCameras, 0u);
        EXPECT_EQ(ocm.acquiringCameras, 0u);
    }
    EXPECT_LE(settledThreadCount(threads), threads) << "a thread outlived the last release";

    const auto met = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.met; });
    if (c.operation.empty() || met == steps.end()) {
        // Nothing failed (or the operation was not called): the whole session works.
        for (const Step& step : steps) EXPECT_EQ(step.status, 0 + step.past) << step.what;
        ASSERT_EQ(outcomes.size(), 2u);
        for (const Outcome& outcome : outcomes) {
            EXPECT_EQ(outcome.images, 2u);
            EXPECT_EQ(outcome.gain, "7");
        }
        EXPECT_EQ(outcomes[0].cameraName, "Lynx");
        EXPECT_EQ(outcomes[1].cameraName, "Cx");
        return;
    }
    if (absorbed(c.operation, met->what)) return;
    // A failure met while the board set is made shows as a failed channel of that set.
    const bool reported =
        met->status == 1 || (met->what.rfind("GetVideoChannel", 0) == 0 && failedChannels);
    EXPECT_TRUE(reported) << c.operation << " failed in \"" << met->what
                          << "\" and the host was not told";
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultSweep, ::testing::ValuesIn(sweepCases()), caseName);

}  // namespace
