// A multi-camera host driving the dlopen'ed adapter from several threads at once, through its
// exports only: one thread per channel over two boards while the threads of one applet process
// stop, set up and start it under each other; two threads fetching one channel; the last
// release beside running exports; the first GetVideoChannel from two threads. Host memory is
// always sized from the image attributes alone, with a guard page right after its last byte,
// and every delivered image is compared with the simulator's test pattern for its picture
// number.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "adapter/HostStructures.h"
#include "sim/include/rvlib5_sim.h"
#include "tests/support/AdapterHost.h"
#include "tests/support/GuardedHostMemory.h"
#include "tests/support/HostPixelFormats.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/SimControls.h"
#include "tests/support/SimPattern.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using namespace std::chrono_literals;
using vaxo::test::AdapterHost;
using vaxo::test::GuardedHostMemory;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kPending = 4096;
constexpr std::uint32_t kFailed = 8192;
constexpr const char* kInvalidChannel = "Invalid channelID";
constexpr const char* kNotRunning = "Acquisition is not running";
constexpr const char* kBusyGeometry = "Cannot set RV_WIDTH";
constexpr const char* kTooTall = "Cannot set RV_HEIGHT";
constexpr const char* kBusyFeature =
    "Feature could not be written. (This feature cannot be modified during acquisition.)";
constexpr const char* kBusyBuffers =
    "Feature could not be written. (Buffers cannot be re-made while acquisition is running.)";
constexpr const char* kTooManyBuffers = "Feature could not be written. (rv error code: -2160)";
constexpr const char* kTooManyBuffersPlain = "rv error code: -2160";
// A library parameter written while its DMA channel acquires (RV_ERR_ACQUISITION_RUNNING).
constexpr const char* kBusyParameter = "Feature could not be written. (rv error code: -2170)";
constexpr const char* kImageGone =
    "The described image is gone: acquisition was restarted or its buffers re-made since "
    "GetImageAttributes.";
constexpr const char* kNoHostFormat =
    "The image's pixel format (RV_FORMAT 5) has no host format code; it cannot be delivered.";

// ---- The simulated machine -------------------------------------------------------------------

struct Dma {
    const char* format;  // the applet description's name
    int rvFormat;
    std::uint32_t width;
    std::uint32_t height;
};

struct Board {
    int type;
    const char* name;
    std::vector<std::vector<Dma>> processes;
};

// Every sensor is 640 x 480; every channel free-runs at the simulator's full rate.
constexpr std::uint32_t kSensorWidth = 640;
constexpr std::uint32_t kSensorHeight = 480;

// Two GigE boards whose single processes of three DMA channels cover every RV_FORMAT.
const std::vector<Board> kTwoBoards = {
    {2897, "Orvex GEV A", {{{"Gray8", 3, 96, 64}, {"RGB24", 2, 96, 64}, {"RGB48", 6, 96, 64}}}},
    {2898, "Orvex GEV B", {{{"Gray16", 1, 96, 64}, {"RGBA32", 4, 96, 64}, {"RGB30", 5, 96, 64}}}}};

struct Channel {
    std::string name;
    std::size_t process;  // counted over all boards
    Dma dma;
};

// The adapter loaded from a temporary runtime root over the simulated frame-grabber library,
// with these boards (indices 0, 1, ...) and their applets.
class SimulatedBoards {
  public:
    explicit SimulatedBoards(const std::vector<Board>& boards) : root_({true, false, true}) {
        std::string boardList;
        for (std::size_t b = 0; b < boards.size(); ++b) {
            const Board& board = boards[b];
            boardList += (b > 0 ? ", " : "") + std::string(R"({"index": )") + std::to_string(b) +
                         R"(, "type": )" + std::to_string(board.type) + R"(, "name": ")" +
                         board.name + "\"}";
            std::string applet = R"({"name": "Host", "frameRate": 0, "processes": [)";
            for (std::size_t p = 0; p < board.processes.size(); ++p) {
                applet += (p > 0 ? ", " : "") + std::string(R"({"dmas": [)");
                for (std::size_t d = 0; d < board.processes[p].size(); ++d) {
                    const Dma& dma = board.processes[p][d];
                    applet += (d > 0 ? ", " : "") + std::string(R"({"format": ")") + dma.format +
                              R"(", "width": )" + std::to_string(dma.width) + R"(, "height": )" +
                              std::to_string(dma.height) + R"(, "maxWidth": )" +
                              std::to_string(kSensorWidth) + R"(, "maxHeight": )" +
                              std::to_string(kSensorHeight) + "}";
                    channels_.push_back({std::string(board.name) + " process: " +
                                             std::to_string(p) + " dma: " + std::to_string(d),
                                         processes_ + p, dma});
                }
                applet += "]}";
            }
            processes_ += board.processes.size();
            const std::string file = "applets/board" + std::to_string(b) + ".bsx";
            root_.writeFile(file, applet + "]}");
            appletPaths_.push_back(root_.path(file));
        }
        root_.writeFile("share/rvsim/boards.json", R"({"boards": [)" + boardList + "]}");
        vaxo::test::setEnvironment("RVSIM_CONFIG", root_.path("share/rvsim/boards.json"));
        for (int board = 0; board < 8; ++board) {
            vaxo::test::unsetEnvironment("VAXO_ORVEX_APPLET_" + std::to_string(board));
        }
        for (std::size_t b = 0; b < appletPaths_.size(); ++b) {
            vaxo::test::setEnvironment("VAXO_ORVEX_APPLET_" + std::to_string(b), appletPaths_[b]);
        }
        host_ = std::make_unique<AdapterHost>(root_.adapterPath());
        controls_ = std::make_unique<vaxo::test::SimControls>(root_, "rvlib5");
    }

    AdapterHost& host() { return *host_; }
    template <typename Function>
    Function control(const char* name) const {
        return controls_->get<Function>(name);
    }
    // The channels in the order the adapter enumerates them (index i is channel i).
    const std::vector<Channel>& channels() const { return channels_; }
    std::size_t processCount() const { return processes_; }

    // Nothing of the frame-grabber library is held any more: no grabber, no memory head, no
    // acquisition thread.
    void expectLibraryIdle() const {
        RvSimLiveCounts live{};
        controls_->get<decltype(&RvSim_getLiveCounts)>("RvSim_getLiveCounts")(&live);
        EXPECT_EQ(live.grabbers, 0u);
        EXPECT_EQ(live.memoryHeads, 0u);
        EXPECT_EQ(live.acquisitionThreads, 0u);
    }

  private:
    vaxo::test::TempRuntimeRoot root_;
    std::vector<std::string> appletPaths_;
    std::vector<Channel> channels_;
    std::size_t processes_ = 0;
    std::unique_ptr<AdapterHost> host_;
    std::unique_ptr<vaxo::test::SimControls> controls_;
};

// ---- The host's checks -----------------------------------------------------------------------

// Faults found on host threads, reported by the test's own thread at the end: a thread that
// finds one keeps going, and the first few texts show it.
class FailureLog {
  public:
    void add(const std::string& text) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (++count_ <= 20) texts_ += "\n  " + text;
    }
    void expectNone() const { EXPECT_EQ(count_, 0u) << "first faults:" << texts_; }

  private:
    std::mutex mutex_;
    std::size_t count_ = 0;
    std::string texts_;
};

// The RV_FORMAT of the packed frame behind a host pixel format code; 0 for none.
int rvFormatOf(std::int32_t code) {
    switch (code) {
        case 0:
            return 3;
        case 9:
            return 1;
        case 7:
        case 2:
            return 2;
        case 1:
            return 4;
        case 11:
            return 6;
        default:
            return 0;
    }
}

// The code the attributes must give for a channel's RV_FORMAT under its transformation.
std::int32_t expectedCode(int rvFormat, bool planar) {
    switch (rvFormat) {
        case 3:
            return 0;
        case 1:
            return 9;
        case 2:
            return planar ? 2 : 7;
        case 4:
            return 1;
        case 6:
            return 11;
        default:
            return -1;
    }
}

struct Geometry {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t xOffset;
    std::uint32_t yOffset;
    bool operator==(const Geometry& other) const {
        return width == other.width && height == other.height && xOffset == other.xOffset &&
               yOffset == other.yOffset;
    }
};

Geometry geometryOf(const csAIK_ImageAttributes& a) {
    return {a.width, a.height, a.xOffset, a.yOffset};
}

std::string describe(const Geometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" +
           std::to_string(g.xOffset) + "+" + std::to_string(g.yOffset);
}

// One WaitForIntegration / GetImageAttributes / GetImage cycle as the host makes it.
struct Cycle {
    enum class Outcome { Delivered, Pending, Refused } outcome = Outcome::Pending;
    const char* call = "";   // the export that refused
    std::string text;        // its text
    bool described = false;  // GetImageAttributes answered
    csAIK_ImageAttributes attributes{};
    std::uint64_t picture = 0;
};

// A host thread's fetching on one channel. Checks what holds for every cycle whatever else
// goes on: status and result agree, a call that delivers nothing leaves host memory untouched,
// and a delivered image fills the memory the attributes describe with the pattern of its
// picture number.
class HostFetcher {
  public:
    HostFetcher(AdapterHost& host, std::uint64_t handle, std::string name, FailureLog& log,
                std::chrono::microseconds work = {})
        : host_(host), handle_(handle), name_(std::move(name)), log_(log), work_(work) {}

    Cycle fetch() {
        Cycle cycle;
        char errstr[256] = {};
        std::uint32_t result = 1;
        std::int32_t status = host_.WaitForIntegration(errstr, handle_, &result);
        if (!answered(cycle, "WaitForIntegration", status, result, errstr)) return cycle;
        cycle.attributes.hostField = 45;
        status = host_.GetImageAttributes(errstr, handle_, &cycle.attributes, &result);
        if (!answered(cycle, "GetImageAttributes", status, result, errstr)) return cycle;
        cycle.described = true;
        const csAIK_ImageAttributes& a = cycle.attributes;
        const std::size_t bytes = vaxo::test::hostImageBytes(a.width, a.height, a.pixelFormat);
        if (!memory_ || memory_->size() != bytes) {
            memory_ = std::make_unique<GuardedHostMemory>(bytes);
        }
        // Alternating fill bytes: a byte left unwritten cannot match the pattern twice.
        const unsigned char fill = (++cycles_ % 2 == 0) ? 0xA5 : 0x5A;
        memory_->fill(fill);
        // The host's own work between the attributes and the image.
        if (work_.count() != 0) std::this_thread::sleep_for(work_);
        status = host_.GetImage(errstr, handle_, memory_->data(), &result);
        if (!answered(cycle, "GetImage", status, result, errstr)) {
            const unsigned char* data = memory_->data();
            if (std::any_of(data, data + bytes, [fill](unsigned char b) { return b != fill; })) {
                log_.add(name_ + ": GetImage wrote into host memory without delivering (" +
                         cycle.text + ")");
            }
            return cycle;
        }
        cycle.outcome = Cycle::Outcome::Delivered;
        cycle.picture = checkImage(a);
        return cycle;
    }

    const std::string& name() const { return name_; }

  private:
    // Whether the call answered with an image to go on with; otherwise the cycle says why.
    bool answered(Cycle& cycle, const char* call, std::int32_t status, std::uint32_t result,
                  const char* errstr) {
        if (status == 0 && result == 0) return true;
        cycle.call = call;
        if (status == 0 && result == kPending) {
            cycle.outcome = Cycle::Outcome::Pending;
        } else if (status == 1 && result == kFailed) {
            cycle.outcome = Cycle::Outcome::Refused;
            cycle.text = errstr;
        } else {
            log_.add(name_ + ": " + call + " answered status " + std::to_string(status) +
                     " with result " + std::to_string(result) + " (" + errstr + ")");
            cycle.outcome = Cycle::Outcome::Pending;
        }
        return false;
    }

    // Compares the delivered image with the pattern; answers its picture number.
    std::uint64_t checkImage(const csAIK_ImageAttributes& a) {
        const vaxo::test::HostPixelFormat layout = vaxo::test::hostPixelFormat(a.pixelFormat);
        const std::size_t pixels = std::size_t{a.width} * a.height;
        const std::size_t bytes = pixels * layout.bytesPerPixel;
        if (bytes < 8) {
            log_.add(name_ + ": delivered an image of " + std::to_string(bytes) +
                     " bytes, pixel format " + std::to_string(a.pixelFormat));
            return 0;
        }
        const unsigned char* packed = memory_->data();
        if (layout.planar) {  // plane 0 holds the last byte of each packed pixel
            packed_.resize(bytes);
            for (std::size_t i = 0; i < pixels; ++i) {
                for (std::size_t b = 0; b < 3; ++b) {
                    packed_[i * 3 + b] = memory_->data()[(2 - b) * pixels + i];
                }
            }
            packed = packed_.data();
        }
        std::uint64_t picture = 0;
        for (std::size_t i = 0; i < 8; ++i) picture |= std::uint64_t{packed[i]} << (8 * i);

        expected_.resize(bytes);
        const std::uint32_t shift = static_cast<std::uint32_t>((picture - 1) % 256);
        for (std::uint32_t row = 0; row < a.height; ++row) {
            for (std::uint32_t column = 0; column < a.width; ++column) {
                vaxo::test::simPatternPixel(
                    rvFormatOf(a.pixelFormat), a.xOffset + column + shift, a.yOffset + row,
                    &expected_[(std::size_t{row} * a.width + column) * layout.bytesPerPixel]);
            }
        }
        for (std::size_t i = 0; i < 8; ++i)
            expected_[i] = static_cast<unsigned char>(picture >> (8 * i));
        const auto differs = std::mismatch(packed, packed + bytes, expected_.begin());
        if (differs.first != packed + bytes || picture == 0) {
            const std::size_t at = static_cast<std::size_t>(differs.first - packed);
            log_.add(name_ + ": picture " + std::to_string(picture) + ", " +
                     describe(geometryOf(a)) + " code " + std::to_string(a.pixelFormat) +
                     ": not the pattern at byte " + std::to_string(at));
        }
        return picture;
    }

    AdapterHost& host_;
    std::uint64_t handle_;
    std::string name_;
    FailureLog& log_;
    std::chrono::microseconds work_;
    std::unique_ptr<GuardedHostMemory> memory_;
    std::vector<unsigned char> packed_;
    std::vector<unsigned char> expected_;
    unsigned cycles_ = 0;
};

std::uint64_t openChannel(AdapterHost& host, std::int32_t index, ChannelDescriptor& descriptor) {
    descriptor = ChannelDescriptor{};
    descriptor.hostField = 609;
    char errstr[256] = {};
    EXPECT_EQ(host.GetVideoChannel(errstr, index, &descriptor), 0) << index << ": " << errstr;
    return descriptor.handle;
}

void expectDone(std::int32_t status, const char* errstr, const char* call) {
    EXPECT_EQ(status, 0) << call << ": " << errstr;
}

// SetupCommonParams with this size, then StartAcquisition; both must succeed.
void setUpAndStart(AdapterHost& host, std::uint64_t handle, std::uint32_t width,
                   std::uint32_t height) {
    char errstr[256] = {};
    csAIK_CommonParams params{};
    params.width = width;
    params.height = height;
    expectDone(host.SetupCommonParams(errstr, handle, &params), errstr, "SetupCommonParams");
    expectDone(host.StartAcquisition(errstr, handle), errstr, "StartAcquisition");
}

// ---- One host thread per channel, two boards -------------------------------------------------

// What a thread asks SetupCommonParams for, round by round: the height beyond the sensor is
// refused, the others change size and window.
constexpr Geometry kSetups[] = {{96, 64, 0, 0},
                                {320, 240, 0, 0},
                                {200, 120, 40, 30},
                                {320, 100000, 0, 0},
                                {160, 100, 300, 200}};
// Width and height written by name through "RvFeatureKey" / "RvIntValue" in odd rounds.
constexpr std::uint32_t kNamedSizes[][2] = {{128, 96}, {256, 200}, {64, 48}};
constexpr const char* kBufferCounts[] = {"1", "3", "2000000", "6"};
constexpr const char* kHugeBufferCount = "2000000";
constexpr const char* kStrategies[] = {"OldestFirstOverwrite", "NewestOnly", "OldestFirst"};
constexpr const char* kTransformations[] = {"NoTransformation", "RGB8PackedToPlanar"};

// Starts of one applet process by any of its threads, counted before and after the call: a
// fetch cycle during which no start began or ran belongs to one run (picture numbers restart
// with every start).
struct ProcessStarts {
    std::atomic<std::uint64_t> begun{0};
    std::atomic<std::uint64_t> done{0};
};

class ChannelThread {
  public:
    ChannelThread(AdapterHost& host, std::uint64_t handle, const Channel& channel,
                  ProcessStarts& starts, FailureLog& log)
        : host_(host),
          handle_(handle),
          channel_(channel),
          starts_(starts),
          log_(log),
          fetcher_(host, handle, channel.name, log),
          expected_{channel.dma.width, channel.dma.height, 0, 0} {}

    // Rounds for the time budget, and past it until the channel has answered an image (the
    // threads done by then no longer get in the way), at most until `last`. Threads begin at
    // different rounds of the tables.
    void run(unsigned firstRound, Clock::time_point budget, Clock::time_point last) {
        auto more = [&] {
            const Clock::time_point now = Clock::now();
            return now < last && (now < budget || (images_ == 0 && refusals(kNoHostFormat) == 0));
        };
        for (unsigned round = firstRound; more(); ++round) {
            reconfigure(round);
            starts_.begun.fetch_add(1);
            char errstr[256] = {};
            if (call("StartAcquisition", host_.StartAcquisition(errstr, handle_), errstr, {})) {
                ++startsByMe_;
            }
            starts_.done.fetch_add(1);
            for (int cycle = 0; cycle < 8 && more(); ++cycle) fetchOnce();
        }
    }

    // What the thread saw, for the test's summary and its coverage checks.
    std::uint64_t images() const { return images_; }
    std::uint64_t refusals(const char* text) const {
        const auto found = refusals_.find(text);
        return found == refusals_.end() ? 0 : found->second;
    }
    std::string summary() const {
        std::string text = channel_.name + ": " + std::to_string(images_) + " images, " +
                           std::to_string(startsByMe_) + " starts";
        for (const auto& [refusal, count] : refusals_) {
            text += ", " + std::to_string(count) + "x \"" + refusal.substr(0, 56) + "\"";
        }
        return text;
    }

  private:
    // Whether the call went through. A refusal must carry one of the texts a thread may see for
    // it while the other threads of its process act on the process.
    bool call(const char* what, std::int32_t status, const char* errstr,
              std::vector<const char*> accepted) {
        if (status == 0) return true;
        const bool known = std::any_of(accepted.begin(), accepted.end(), [&](const char* text) {
            return std::strcmp(text, errstr) == 0;
        });
        if (status != 1 || !known) {
            log_.add(channel_.name + ": " + what + " answered " + std::to_string(status) + " \"" +
                     errstr + "\"");
        }
        ++refusals_[errstr];
        return false;
    }

    bool write(const char* name, const char* value, std::vector<const char*> accepted) {
        char errstr[256] = {};
        return call(name, host_.WriteValue(errstr, handle_, name, value), errstr,
                    std::move(accepted));
    }

    void geometryWritten() { geometryWrittenAt_ = starts_.begun.load(); }

    // Stop, set up and re-configure the channel: the thread's own writes must all take, unless
    // another thread of the process has started it meanwhile.
    void reconfigure(unsigned round) {
        char errstr[256] = {};
        call("StopAcquisition", host_.StopAcquisition(errstr, handle_), errstr, {});

        const Geometry& setup = kSetups[round % std::size(kSetups)];
        const bool tooTall = setup.height > kSensorHeight;
        csAIK_CommonParams params{};
        params.width = setup.width;
        params.height = setup.height;
        params.xOffset = setup.xOffset;
        params.yOffset = setup.yOffset;
        std::vector<const char*> setupRefusals{kBusyGeometry};
        if (tooTall) setupRefusals.push_back(kTooTall);
        if (call("SetupCommonParams", host_.SetupCommonParams(errstr, handle_, &params), errstr,
                 setupRefusals)) {
            if (tooTall) log_.add(channel_.name + ": a height beyond the sensor was set");
            expected_ = setup;
            geometryWritten();
        }

        const char* count = kBufferCounts[round % std::size(kBufferCounts)];
        const bool huge = std::strcmp(count, kHugeBufferCount) == 0;
        std::vector<const char*> countRefusals{kBusyBuffers};
        if (huge)
            countRefusals.insert(countRefusals.end(), {kTooManyBuffers, kTooManyBuffersPlain});
        if (write("BufferCount", count, countRefusals) && huge) {
            log_.add(channel_.name + ": " + count + " buffers were made");
        }
        write("AcquisitionStrategy", kStrategies[round % std::size(kStrategies)], {kBusyFeature});
        const char* transformation = kTransformations[(round / 2) % std::size(kTransformations)];
        if (write("Transformation", transformation, {kBusyFeature})) {
            planar_ = std::strcmp(transformation, "RGB8PackedToPlanar") == 0;
        }
        if (round % 2 == 1) {
            const auto& size = kNamedSizes[(round / 2) % std::size(kNamedSizes)];
            write("RvFeatureKey", "Width", {});
            if (write("RvIntValue", std::to_string(size[0]).c_str(), {kBusyParameter})) {
                expected_.width = size[0];
                geometryWritten();
            }
            write("RvFeatureKey", "Height", {});
            if (write("RvIntValue", std::to_string(size[1]).c_str(), {kBusyParameter})) {
                expected_.height = size[1];
                geometryWritten();
            }
        }
    }

    void fetchOnce() {
        const std::uint64_t runBefore = starts_.done.load();
        const Cycle cycle = fetcher_.fetch();
        // No start began or ran during the cycle: the image belongs to run `runBefore`.
        const bool oneRun = starts_.begun.load() == runBefore;
        const std::int32_t code = expectedCode(channel_.dma.rvFormat, planar_);
        if (cycle.described && cycle.attributes.pixelFormat != code) {
            log_.add(channel_.name + ": pixel format " +
                     std::to_string(cycle.attributes.pixelFormat) + ", expected " +
                     std::to_string(code));
        }
        if (cycle.outcome == Cycle::Outcome::Refused) {
            std::vector<const char*> accepted{kNotRunning};
            if (std::strcmp(cycle.call, "GetImage") == 0) {
                accepted.push_back(kImageGone);
                if (code == -1) accepted.push_back(kNoHostFormat);
            }
            call(cycle.call, 1, cycle.text.c_str(), accepted);
            return;
        }
        if (cycle.outcome != Cycle::Outcome::Delivered) return;
        ++images_;
        if (!oneRun) return;
        if (runBefore == lastRun_ && cycle.picture <= lastPicture_) {
            log_.add(channel_.name + ": picture " + std::to_string(cycle.picture) + " after " +
                     std::to_string(lastPicture_) + " in one run");
        }
        lastRun_ = runBefore;
        lastPicture_ = cycle.picture;
        // A run started after the thread's last geometry write delivers that geometry.
        if (runBefore > geometryWrittenAt_ && !(geometryOf(cycle.attributes) == expected_)) {
            log_.add(channel_.name + ": image " + describe(geometryOf(cycle.attributes)) +
                     " after " + describe(expected_) + " was set");
        }
    }

    AdapterHost& host_;
    std::uint64_t handle_;
    const Channel& channel_;
    ProcessStarts& starts_;
    FailureLog& log_;
    HostFetcher fetcher_;
    Geometry expected_;
    std::uint64_t geometryWrittenAt_ = 0;
    bool planar_ = false;
    std::uint64_t lastRun_ = ~std::uint64_t{0};
    std::uint64_t lastPicture_ = 0;
    std::uint64_t images_ = 0;
    std::uint64_t startsByMe_ = 0;
    std::map<std::string, std::uint64_t> refusals_;
};

// Six channels (every RV_FORMAT) in two processes on two boards, one host thread each, for
// about 3 s: stop, set up, buffer count, strategy, transformation, geometry by name, start and
// fetch, round after round, with the process's other threads doing the same meanwhile.
TEST(ConcurrentHost, OneThreadPerChannelOnTwoBoardsWhileProcessesRestart) {
    SimulatedBoards rig(kTwoBoards);
    AdapterHost& host = rig.host();
    const std::vector<Channel>& channels = rig.channels();
    std::vector<std::uint64_t> handles;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        ChannelDescriptor descriptor{};
        handles.push_back(openChannel(host, static_cast<std::int32_t>(i), descriptor));
        ASSERT_STREQ(descriptor.name, channels[i].name.c_str());
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
        csAIK_CommonParams params{};
        params.width = channels[i].dma.width;
        params.height = channels[i].dma.height;
        char errstr[256] = {};
        expectDone(host.SetupCommonParams(errstr, handles[i], &params), errstr,
                   "SetupCommonParams");
    }

    FailureLog log;
    std::vector<ProcessStarts> starts(rig.processCount());
    std::vector<std::unique_ptr<ChannelThread>> workers;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        workers.push_back(std::make_unique<ChannelThread>(host, handles[i], channels[i],
                                                          starts[channels[i].process], log));
    }
    const Clock::time_point budget = Clock::now() + 3s;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        threads.emplace_back(
            [&, i] { workers[i]->run(static_cast<unsigned>(i), budget, budget + 30s); });
    }
    for (std::thread& thread : threads) thread.join();

    for (std::size_t i = 0; i < channels.size(); ++i) {
        std::printf("[ channel  ] %s\n", workers[i]->summary().c_str());
        if (channels[i].dma.rvFormat == 5) {
            EXPECT_EQ(workers[i]->images(), 0u) << channels[i].name;
            EXPECT_GT(workers[i]->refusals(kNoHostFormat), 0u) << channels[i].name;
        } else {
            EXPECT_GT(workers[i]->images(), 0u) << channels[i].name << " delivered nothing";
        }
    }
    log.expectNone();
    char errstr[256] = {};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (i == 0 || channels[i].process != channels[i - 1].process) {
            expectDone(host.StopAcquisition(errstr, handles[i]), errstr, "StopAcquisition");
        }
    }
    for (const std::uint64_t handle : handles) {
        expectDone(host.ReleaseVideoChannel(errstr, handle), errstr, "ReleaseVideoChannel");
    }
    rig.expectLibraryIdle();
}

// ---- Two threads fetching one channel --------------------------------------------------------

class TwoThreadsOneChannel : public ::testing::TestWithParam<const char*> {};

// One free-running 640 x 480 Gray8 channel fetched by two host threads for about 1.5 s: no
// picture reaches both, none is torn, each thread sees its pictures in order.
TEST_P(TwoThreadsOneChannel, NoPictureTwiceAndNoneTorn) {
    SimulatedBoards rig({{2897, "Orvex GEV", {{{"Gray8", 3, 640, 480}}}}});
    AdapterHost& host = rig.host();
    ChannelDescriptor descriptor{};
    const std::uint64_t handle = openChannel(host, 0, descriptor);
    char errstr[256] = {};
    expectDone(host.WriteValue(errstr, handle, "AcquisitionStrategy", GetParam()), errstr,
               "WriteValue");
    setUpAndStart(host, handle, 640, 480);

    FailureLog log;
    std::mutex seenMutex;
    std::set<std::uint64_t> seen;
    std::uint64_t images[2] = {};
    const Clock::time_point deadline = Clock::now() + 1500ms;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            HostFetcher fetcher(host, handle, "thread " + std::to_string(t), log);
            std::uint64_t last = 0;
            while (Clock::now() < deadline) {
                const Cycle cycle = fetcher.fetch();
                if (cycle.outcome == Cycle::Outcome::Refused) {
                    log.add(fetcher.name() + ": " + cycle.call + " refused: " + cycle.text);
                }
                if (cycle.outcome != Cycle::Outcome::Delivered) continue;
                ++images[t];
                if (cycle.picture <= last) {
                    log.add(fetcher.name() + ": picture " + std::to_string(cycle.picture) +
                            " after " + std::to_string(last));
                }
                last = cycle.picture;
                std::lock_guard<std::mutex> hold(seenMutex);
                if (!seen.insert(cycle.picture).second) {
                    log.add("picture " + std::to_string(cycle.picture) + " delivered twice");
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    log.expectNone();
    EXPECT_GT(images[0], 0u);
    EXPECT_GT(images[1], 0u);
    expectDone(host.StopAcquisition(errstr, handle), errstr, "StopAcquisition");
    expectDone(host.ReleaseVideoChannel(errstr, handle), errstr, "ReleaseVideoChannel");
    rig.expectLibraryIdle();
}

INSTANTIATE_TEST_SUITE_P(Strategies, TwoThreadsOneChannel,
                         ::testing::Values("OldestFirstOverwrite", "NewestOnly", "OldestFirst"));

// ---- Host threads that come and go -----------------------------------------------------------

// One free-running RGB24 channel (640 x 480 sensor) fetched for about 2 s by short-lived host
// threads, 24 alive at a time and hundreds over the test: each runs a few wait / attributes /
// 1 ms of work / image cycles and ends. Meanwhile a control thread stops, re-sizes and restarts
// the channel every 20 ms, and another switches "Transformation" (taken only while stopped).
// Every image reaches its thread exactly as described to that thread, or is refused as gone.
TEST(ConcurrentHost, HostThreadsThatComeAndGoGetWhatWasDescribedToThem) {
    SimulatedBoards rig({{2897, "Orvex GEV", {{{"RGB24", 2, 64, 48}}}}});
    AdapterHost& host = rig.host();
    ChannelDescriptor descriptor{};
    const std::uint64_t handle = openChannel(host, 0, descriptor);
    setUpAndStart(host, handle, 64, 48);

    FailureLog log;
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> threads{0};
    std::atomic<std::uint64_t> images{0};
    std::atomic<std::uint64_t> gone{0};
    std::atomic<std::uint64_t> switches{0};
    auto hostThread = [&](unsigned slot, unsigned cycles) {
        HostFetcher fetcher(host, handle, "slot " + std::to_string(slot), log, 1ms);
        for (unsigned c = 0; c < cycles; ++c) {
            const Cycle cycle = fetcher.fetch();
            if (cycle.outcome == Cycle::Outcome::Delivered) ++images;
            if (cycle.outcome != Cycle::Outcome::Refused) continue;
            if (cycle.text == kImageGone) {
                ++gone;
            } else if (cycle.text != kNotRunning) {
                log.add(fetcher.name() + ": " + cycle.call + " refused: " + cycle.text);
            }
        }
    };
    std::vector<std::thread> slots;
    for (unsigned slot = 0; slot < 24; ++slot) {
        slots.emplace_back([&, slot] {
            for (unsigned round = 0; !done.load(); ++round) {
                std::thread(hostThread, slot, 1 + (slot + round) % 4).join();
                ++threads;
            }
        });
    }
    std::thread control([&] {
        const Geometry sizes[] = {{64, 48, 0, 0}, {320, 240, 0, 0}};
        for (unsigned round = 0; !done.load(); ++round) {
            char errstr[256] = {};
            expectDone(host.StopAcquisition(errstr, handle), errstr, "StopAcquisition");
            std::this_thread::sleep_for(2ms);
            const Geometry& size = sizes[round % 2];
            setUpAndStart(host, handle, size.width, size.height);
            std::this_thread::sleep_for(20ms);
        }
    });
    std::thread switcher([&] {
        for (unsigned round = 0; !done.load(); ++round) {
            char errstr[256] = {};
            const char* value = kTransformations[round % 2];
            if (host.WriteValue(errstr, handle, "Transformation", value) == 0) {
                ++switches;
            } else if (std::strcmp(errstr, kBusyFeature) != 0) {
                log.add(std::string("Transformation refused: ") + errstr);
            }
            std::this_thread::sleep_for(500us);
        }
    });
    std::this_thread::sleep_for(2s);
    done = true;
    for (std::thread& slot : slots) slot.join();
    control.join();
    switcher.join();
    std::printf("[ churn    ] %llu host threads, %llu images, %llu gone, %llu switches\n",
                static_cast<unsigned long long>(threads.load()),
                static_cast<unsigned long long>(images.load()),
                static_cast<unsigned long long>(gone.load()),
                static_cast<unsigned long long>(switches.load()));
    log.expectNone();
    EXPECT_GE(threads.load(), 64u);
    EXPECT_GT(images.load(), 0u);
    char errstr[256] = {};
    expectDone(host.StopAcquisition(errstr, handle), errstr, "StopAcquisition");
    expectDone(host.ReleaseVideoChannel(errstr, handle), errstr, "ReleaseVideoChannel");
    rig.expectLibraryIdle();
}

// ---- No export waits for another -------------------------------------------------------------

// The longest call a poller may see on a busy 2-core machine; the normal figure is a few ms.
// The sanitizers make every call several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kLongestPoll = 250ms;
#else
constexpr auto kLongestPoll = 50ms;
#endif

// A poller runs the host cycle on board A's channel while board B's channel runs a long export
// again and again (a "BufferCount" write on a board slow to pin a ring: 400 ms) and a third
// thread opens and releases another channel of board B again and again: the poller's longest
// WaitForIntegration, GetImageAttributes or GetImage stays short. The poller measures three
// windows of about two long exports each; a poller held up by them is held up in every window,
// while the machine's own hiccups (another process taking the core for a while) seldom hit all
// three, so the best window decides.
TEST(ConcurrentHost, NoExportWaitsForAnotherBoardsLongExportOrOpens) {
    SimulatedBoards rig(kTwoBoards);
    AdapterHost& host = rig.host();
    ChannelDescriptor descriptor{};
    const std::uint64_t polled = openChannel(host, 0, descriptor);
    const std::uint64_t busy = openChannel(host, 3, descriptor);
    char errstr[256] = {};
    csAIK_CommonParams params{};
    params.width = 640;
    params.height = 480;
    expectDone(host.SetupCommonParams(errstr, busy, &params), errstr, "SetupCommonParams");
    setUpAndStart(host, polled, 640, 480);
    rig.control<decltype(&RvSim_injectDelay)>("RvSim_injectDelay")("Rv_AllocMemHead", 400);

    FailureLog log;
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> longestExportUs{0};
    std::atomic<std::uint64_t> opens{0};
    struct Window {
        Clock::duration longest{};
        const char* call = "";
        std::uint64_t images = 0;
    };
    std::vector<Window> windows(3);
    std::thread longExports([&] {
        for (unsigned round = 0; !done.load(); ++round) {
            char text[256] = {};
            const char* count = round % 2 == 0 ? "8" : "4";
            const Clock::time_point begin = Clock::now();
            if (host.WriteValue(text, busy, "BufferCount", count) != 0) {
                log.add(std::string("BufferCount ") + count + " refused: " + text);
            }
            const std::int64_t took =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count();
            if (took > longestExportUs.load()) longestExportUs = took;
        }
    });
    std::thread opener([&] {
        while (!done.load()) {
            char text[256] = {};
            ChannelDescriptor other{};
            other.hostField = 609;
            if (host.GetVideoChannel(text, 4, &other) != 0) {
                log.add(std::string("GetVideoChannel refused: ") + text);
                continue;
            }
            if (host.ReleaseVideoChannel(text, other.handle) != 0) {
                log.add(std::string("ReleaseVideoChannel refused: ") + text);
            }
            ++opens;
            std::this_thread::sleep_for(1ms);
        }
    });
    {
        GuardedHostMemory memory(vaxo::test::hostImageBytes(640, 480, 0));
        for (Window& window : windows) {
            auto timed = [&](const char* call, auto&& export_) {
                const Clock::time_point begin = Clock::now();
                const std::int32_t status = export_();
                const Clock::duration took = Clock::now() - begin;
                if (took > window.longest) {
                    window.longest = took;
                    window.call = call;
                }
                return status;
            };
            const Clock::time_point end = Clock::now() + 900ms;
            while (Clock::now() < end) {
                char text[256] = {};
                std::uint32_t result = 1;
                if (timed("WaitForIntegration",
                          [&] { return host.WaitForIntegration(text, polled, &result); }) != 0 ||
                    result != 0) {
                    continue;
                }
                csAIK_ImageAttributes attributes{};
                attributes.hostField = 45;
                if (timed("GetImageAttributes",
                          [&] {
                              return host.GetImageAttributes(text, polled, &attributes, &result);
                          }) != 0 ||
                    result != 0) {
                    continue;
                }
                if (attributes.width != 640 || attributes.height != 480 ||
                    attributes.pixelFormat != 0) {
                    log.add("the polled channel described another image");
                    continue;
                }
                if (timed("GetImage",
                          [&] { return host.GetImage(text, polled, memory.data(), &result); }) ==
                        0 &&
                    result == 0) {
                    ++window.images;
                }
            }
        }
    }
    done = true;
    longExports.join();
    opener.join();
    rig.control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
    auto milliseconds = [](Clock::duration d) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    const Window* best = &windows[0];
    for (const Window& window : windows) {
        std::printf("[ stall    ] poller window: %llu images, longest call %lld ms (%s)\n",
                    static_cast<unsigned long long>(window.images), milliseconds(window.longest),
                    window.call);
        EXPECT_GT(window.images, 0u);
        if (window.longest < best->longest) best = &window;
    }
    std::printf("[ stall    ] longest export %lld ms, %llu opens\n",
                static_cast<long long>(longestExportUs.load() / 1000),
                static_cast<unsigned long long>(opens.load()));
    log.expectNone();
    EXPECT_GT(opens.load(), 0u);
    EXPECT_GT(longestExportUs.load() / 1000, kLongestPoll.count())
        << "ms: the long export is too short to show a stall";
    EXPECT_LT(milliseconds(best->longest), kLongestPoll.count())
        << "ms in the best window, the longest call was " << best->call;
    expectDone(host.StopAcquisition(errstr, polled), errstr, "StopAcquisition");
    expectDone(host.ReleaseVideoChannel(errstr, busy), errstr, "ReleaseVideoChannel");
    expectDone(host.ReleaseVideoChannel(errstr, polled), errstr, "ReleaseVideoChannel");
    rig.expectLibraryIdle();
}

// ---- Registry life beside running exports ----------------------------------------------------

// The last channel is released while another thread loops over its exports: every call of that
// thread completes normally or fails with "Invalid channelID", and nothing of the library stays.
TEST(ConcurrentHost, LastReleaseWhileAnotherThreadIsInsideExports) {
    SimulatedBoards rig({{2897, "Orvex GEV", {{{"RGB24", 2, 64, 48}}}}});
    AdapterHost& host = rig.host();
    // The race is narrow: many short sessions, ending at the first that fails.
    for (int repetition = 0; repetition < 100 && !HasFailure(); ++repetition) {
        ChannelDescriptor descriptor{};
        const std::uint64_t handle = openChannel(host, 0, descriptor);
        char errstr[256] = {};
        setUpAndStart(host, handle, 64, 48);

        FailureLog log;
        std::atomic<bool> done{false};
        std::atomic<std::uint64_t> images{0};
        std::atomic<std::uint64_t> invalid{0};
        std::thread looping([&] {
            HostFetcher fetcher(host, handle, "looping thread", log);
            auto expectInvalidChannel = [&](const char* call, const std::string& text) {
                if (text == kInvalidChannel) {
                    ++invalid;
                } else {
                    log.add(std::string(call) + " refused: " + text);
                }
            };
            while (!done.load()) {
                const Cycle cycle = fetcher.fetch();
                if (cycle.outcome == Cycle::Outcome::Delivered) ++images;
                if (cycle.outcome == Cycle::Outcome::Refused) {
                    expectInvalidChannel(cycle.call, cycle.text);
                }
                char text[256] = {};
                char value[256] = {};
                if (host.ReadValue(text, handle, "FrameCountSinceLastStart", value) != 0) {
                    expectInvalidChannel("ReadValue", text);
                }
            }
        });
        const Clock::time_point patience = Clock::now() + 10s;
        while (images.load() < 5 && Clock::now() < patience) std::this_thread::yield();
        EXPECT_GE(images.load(), 5u) << "no images before the release";
        expectDone(host.ReleaseVideoChannel(errstr, handle), errstr, "ReleaseVideoChannel");
        const std::uint64_t invalidAtRelease = invalid.load();
        while (invalid.load() < invalidAtRelease + 3 && Clock::now() < patience) {
            std::this_thread::yield();
        }
        done = true;
        looping.join();
        log.expectNone();
        EXPECT_GE(invalid.load(), invalidAtRelease + 3) << "calls after the release went through";
        rig.expectLibraryIdle();
    }
}

// Ends the test program with a message when a round outlives its limit: a hang would otherwise
// show only as the test runner's time-out, without saying where.
class HangWatchdog {
  public:
    explicit HangWatchdog(Clock::duration limit)
        : limit_(limit), armedAt_(Clock::now()), thread_([this] { watch(); }) {}
    ~HangWatchdog() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void round(int number) {
        std::lock_guard<std::mutex> hold(mutex_);
        armedAt_ = Clock::now();
        round_ = number;
    }

  private:
    void watch() {
        std::unique_lock<std::mutex> hold(mutex_);
        while (!stopped_) {
            const Clock::time_point limit = armedAt_ + limit_;
            if (Clock::now() >= limit) {
                std::fprintf(stderr, "round %d hangs: no progress for %lld s\n", round_,
                             static_cast<long long>(
                                 std::chrono::duration_cast<std::chrono::seconds>(limit_).count()));
                std::fflush(stderr);
                std::_Exit(3);
            }
            changed_.wait_until(hold, limit);
        }
    }

    const Clock::duration limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point armedAt_;
    int round_ = 0;
    bool stopped_ = false;
    std::thread thread_;
};

// Round after round, three channels of two boards are released, and one opened again at once,
// while three other threads are inside exports on them (their handles going stale, or naming a
// channel of the next session): nothing hangs, every call completes normally or with the text a
// released or unstarted channel gives, and nothing of the library stays after a round.
TEST(ConcurrentHost, ReleasesAndOpensWhileOtherThreadsAreInsideExports) {
    SimulatedBoards rig(kTwoBoards);
    AdapterHost& host = rig.host();
    HangWatchdog watchdog(30s);
    const std::int32_t indices[] = {0, 1, 3};
    for (int round = 0; round < 25 && !HasFailure(); ++round) {
        watchdog.round(round);
        std::vector<std::uint64_t> handles;
        for (const std::int32_t index : indices) {
            ChannelDescriptor descriptor{};
            handles.push_back(openChannel(host, index, descriptor));
        }
        char errstr[256] = {};
        // Changed here, so that a channel of this session is told from a new one.
        for (const std::uint64_t handle : handles) {
            expectDone(host.WriteValue(errstr, handle, "BufferCount", "7"), errstr, "WriteValue");
        }
        setUpAndStart(host, handles[0], 64, 48);
        setUpAndStart(host, handles[2], 64, 48);

        FailureLog log;
        std::atomic<bool> done{false};
        std::atomic<unsigned> withImages{0};
        std::vector<std::thread> loopers;
        for (std::size_t t = 0; t < handles.size(); ++t) {
            loopers.emplace_back([&, t] {
                HostFetcher fetcher(host, handles[t], "looper " + std::to_string(t), log);
                bool counted = false;
                while (!done.load()) {
                    const Cycle cycle = fetcher.fetch();
                    if (cycle.outcome == Cycle::Outcome::Delivered && !counted) {
                        counted = true;
                        ++withImages;
                    }
                    if (cycle.outcome == Cycle::Outcome::Refused && cycle.text != kInvalidChannel &&
                        cycle.text != kNotRunning) {
                        log.add(fetcher.name() + ": " + cycle.call + " refused: " + cycle.text);
                    }
                    char text[256] = {};
                    char value[256] = {};
                    if (host.ReadValue(text, handles[t], "BufferCount", value) != 0 &&
                        std::strcmp(text, kInvalidChannel) != 0) {
                        log.add(fetcher.name() + ": ReadValue refused: " + text);
                    }
                }
            });
        }
        const Clock::time_point patience = Clock::now() + 10s;
        while (withImages.load() < handles.size() && Clock::now() < patience) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(withImages.load(), handles.size()) << "a looper had no image before the release";
        for (const std::uint64_t handle : handles) {
            expectDone(host.ReleaseVideoChannel(errstr, handle), errstr, "ReleaseVideoChannel");
        }
        ChannelDescriptor again{};
        const std::uint64_t reopened = openChannel(host, indices[round % 3], again);
        char value[256] = {};
        expectDone(host.ReadValue(errstr, reopened, "BufferCount", value), errstr, "ReadValue");
        EXPECT_STREQ(value, "5") << "the channel opened again is a new one";
        expectDone(host.ReleaseVideoChannel(errstr, reopened), errstr, "ReleaseVideoChannel");
        done = true;
        for (std::thread& looper : loopers) looper.join();
        log.expectNone();
        rig.expectLibraryIdle();
    }
}

// An export that has not returned for seconds (a host thread that ended inside one looks the
// same) holds the last release's session: the next open waits for it, then takes that session
// back instead of hanging for ever, and its channel works.
TEST(ConcurrentHost, AnOpenTakesBackASessionAnExportDoesNotLetGoOf) {
    SimulatedBoards rig({{2897, "Orvex GEV", {{{"Gray8", 3, 64, 48}}}}});
    AdapterHost& host = rig.host();
    ChannelDescriptor descriptor{};
    const std::uint64_t handle = openChannel(host, 0, descriptor);
    char errstr[256] = {};
    expectDone(host.WriteValue(errstr, handle, "RvFeatureKey", "Width"), errstr, "WriteValue");
    const auto callCount = rig.control<decltype(&RvSim_callCount)>("RvSim_callCount");
    const std::int64_t writesBefore = callCount("Rv_setParameterWithType");
    rig.control<decltype(&RvSim_injectDelay)>("RvSim_injectDelay")("Rv_setParameterWithType", 6000);
    std::thread stuck([&] {
        char text[256] = {};
        host.WriteValue(text, handle, "RvIntValue", "64");
    });
    while (callCount("Rv_setParameterWithType") == writesBefore) std::this_thread::sleep_for(1ms);
    expectDone(host.ReleaseVideoChannel(errstr, handle), errstr, "ReleaseVideoChannel");

    const Clock::time_point begin = Clock::now();
    const std::uint64_t again = openChannel(host, 0, descriptor);
    EXPECT_GE(Clock::now() - begin, 4900ms) << "the open did not wait for the old session";
    char key[256] = {};
    expectDone(host.ReadValue(errstr, again, "RvFeatureKey", key), errstr, "ReadValue");
    EXPECT_STREQ(key, "Width") << "the open did not take the old session back";
    rig.control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
    stuck.join();
    expectDone(host.ReleaseVideoChannel(errstr, again), errstr, "ReleaseVideoChannel");
    rig.expectLibraryIdle();
}

// Two threads make the first GetVideoChannel at once (two channels of different boards): both
// open working channels, and after both are released a new session lists every channel
// normally.
TEST(ConcurrentHost, FirstGetVideoChannelFromTwoThreadsAtOnce) {
    SimulatedBoards rig(kTwoBoards);
    AdapterHost& host = rig.host();
    const std::vector<Channel>& channels = rig.channels();
    auto expectWorking = [&](const ChannelDescriptor& descriptor, std::size_t index) {
        EXPECT_STREQ(descriptor.name, channels[index].name.c_str());
        EXPECT_EQ(descriptor.failed, 0);
        EXPECT_EQ(descriptor.width, channels[index].dma.width);
        EXPECT_EQ(descriptor.height, channels[index].dma.height);
    };
    const std::size_t indices[2] = {0, 3};  // first channels of board A and board B
    for (int repetition = 0; repetition < 40 && !HasFailure(); ++repetition) {
        ChannelDescriptor descriptors[2] = {};
        std::int32_t statuses[2] = {-1, -1};
        char errstrs[2][256] = {};
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                descriptors[t].hostField = 609;
                ++ready;
                while (ready.load() < 2) std::this_thread::yield();
                statuses[t] = host.GetVideoChannel(
                    errstrs[t], static_cast<std::int32_t>(indices[t]), &descriptors[t]);
            });
        }
        for (std::thread& thread : threads) thread.join();
        char errstr[256] = {};
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(statuses[t], 0) << errstrs[t];
            expectWorking(descriptors[t], indices[t]);
        }
        for (int t = 0; t < 2; ++t) {
            if (statuses[t] != 0) continue;
            expectDone(host.ReleaseVideoChannel(errstr, descriptors[t].handle), errstr,
                       "ReleaseVideoChannel");
        }
        rig.expectLibraryIdle();

        std::vector<std::uint64_t> handles;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            ChannelDescriptor descriptor{};
            handles.push_back(openChannel(host, static_cast<std::int32_t>(i), descriptor));
            expectWorking(descriptor, i);
        }
        for (const std::uint64_t handle : handles) {
            expectDone(host.ReleaseVideoChannel(errstr, handle), errstr, "ReleaseVideoChannel");
        }
        rig.expectLibraryIdle();
    }
}

}  // namespace
