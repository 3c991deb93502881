// The host's own cycle through the exports (WaitForIntegration, GetImageAttributes, GetImage) of
// the adapter loaded with dlopen, on simulated channels whose frame rate is 0: the library's
// thread writes a frame whenever a buffer is free. The channel runs OldestFirst, whose fetch asks
// the library for its lost count and so is the costliest strategy for the host; the library's
// thread then writes exactly one frame per buffer handed back and rests when the ring is full.
// Between frames the clock waits until the library holds the whole ring filled, so images are
// always waiting and the host's own cost is timed, not the library's frame rate. The library's
// thread runs on processor 1, the host's on processor 0. Each frame's cost is split into
// wake-up, attributes and GetImage (copy and hand-back).
//
// The reference runs in the same process on the same simulated library, with no adapter code:
// the library's thread fills a ring of the same size under the same policy, and only the memcpy
// of the oldest waiting buffer into host memory is timed. That is the copy every host must pay
// for a buffer another core has written. The library's hand-back call is timed there too, so
// that the part of GetImage that belongs to the library shows on its own. Ratios are printed at
// the end of the run.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adapter/HostStructures.h"
#include "adapter/VaxoOrvexAdapter.h"
#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBufferCount = 5;  // the adapter's default "BufferCount"
constexpr std::uint32_t kResultPending = 4096;

struct FrameSize {
    const char* name;
    unsigned width;
    unsigned height;
    const char* format;
    unsigned bytesPerPixel;
    unsigned dma;  // DMA id on the bench applet; one process per DMA
    std::uint64_t bytes() const { return std::uint64_t{width} * height * bytesPerPixel; }
};

const FrameSize kFrames[] = {
    {"640x480 mono", 640, 480, "Gray8", 1, 0},
    {"4096x3072 RGB", 4096, 3072, "RGB24", 3, 1},
};

// One free-running process per frame size, so that starting one channel leaves the other idle.
std::string benchApplet() {
    std::string processes;
    for (const FrameSize& frame : kFrames) {
        if (!processes.empty()) processes += ", ";
        processes += R"({"cameraPorts": 1, "dmas": [{"width": )" + std::to_string(frame.width) +
                     R"(, "height": )" + std::to_string(frame.height) + R"(, "format": ")" +
                     frame.format + R"(", "maxWidth": 8192, "maxHeight": 8192}]})";
    }
    return R"({"name": "ExportCycleBench", "frameRate": 0, "triggerMode": "freeRun", )"
           R"("processes": [)" +
           processes + "]}";
}

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "export cycle bench: %s\n", text.c_str());
    std::exit(1);
}

template <typename Function>
Function bind(void* library, const char* name) {
    auto function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr) fail(std::string("missing symbol ") + name);
    return function;
}

// Keeps the calling thread on one processor, and with it the threads it starts from now on. The
// library's thread is started on processor 1 and the host's thread then runs on processor 0, so
// the host always copies what another core wrote, and waking the library's thread never
// preempts the host. Nothing is pinned on a single-processor machine.
void pinTo(unsigned processor) {
    if (std::thread::hardware_concurrency() < 2) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    if (pthread_setaffinity_np(pthread_self(), sizeof(set), &set) != 0) fail("cannot pin a thread");
}

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Board 0 carries the adapter's channels, board 1 the reference's; both load the same applet.
// The dispatcher's default levels apply (traces off), its records go to a file.
class Machine {
  public:
    static Machine& instance() {
        static Machine machine;
        return machine;
    }

    const std::string& applet() const { return applet_; }
    void* rvlib() const { return rvlib_; }
    // Until the library holds every buffer of the ring filled, so that the library's thread
    // rests and images are waiting: its counters are looked at every 50 us, sleeping between.
    void waitFull(unsigned board, unsigned dma) const {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
        for (;;) {
            RvSimCounters counters{};
            if (getCounters_(board, dma, &counters) != 0) fail("RvSim_getCounters failed");
            if (counters.framesDelivered - counters.buffersHandedBack >= kBufferCount) return;
            if (Clock::now() > deadline) fail("the simulated channel does not fill its ring");
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

  private:
    Machine() {
        const auto directory = std::filesystem::temp_directory_path() / "vaxo-export-cycle-bench";
        std::filesystem::create_directories(directory);
        applet_ = (directory / "bench.bsx").string();
        std::ofstream(applet_) << benchApplet();
        const std::string boards = (directory / "boards.json").string();
        std::ofstream(boards) << R"({"boards": [)"
                              << R"({"index": 0, "type": 1873, "name": "Bench adapter"},)"
                              << R"({"index": 1, "type": 1873, "name": "Bench reference"}]})";
        ::setenv("RVSIM_CONFIG", boards.c_str(), 1);
        for (int board = 0; board < 8; ++board) {
            ::unsetenv(("VAXO_ORVEX_APPLET_" + std::to_string(board)).c_str());
        }
        ::setenv("VAXO_ORVEX_APPLET_0", applet_.c_str(), 1);
        ::unsetenv("QUELLOR_LEVELS");
        ::setenv("QUELLOR_FILE", (directory / "adapter.log").c_str(), 1);
        rvlib_ = ::dlopen(VAXO_BENCH_RUNTIME_ROOT "/bin/librvlib5.so", RTLD_NOW | RTLD_LOCAL);
        if (rvlib_ == nullptr) fail(std::string("dlopen: ") + ::dlerror());
        getCounters_ = bind<decltype(getCounters_)>(rvlib_, "RvSim_getCounters");
    }

    std::string applet_;
    void* rvlib_ = nullptr;
    decltype(&::RvSim_getCounters) getCounters_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The adapter, driven as the host drives it.

class Adapter {
  public:
    static Adapter& instance() {
        static Adapter adapter;
        return adapter;
    }

    std::uint64_t handle(const FrameSize& frame) const { return handles_.at(frame.dma); }

    decltype(&::GetVideoChannel) GetVideoChannel;
    decltype(&::SetupCommonParams) SetupCommonParams;
    decltype(&::StartAcquisition) StartAcquisition;
    decltype(&::StopAcquisition) StopAcquisition;
    decltype(&::WaitForIntegration) WaitForIntegration;
    decltype(&::GetImageAttributes) GetImageAttributes;
    decltype(&::GetImage) GetImage;
    decltype(&::WriteValue) WriteValue;
    char errstr[256] = {};

  private:
    Adapter() {
        Machine::instance();
        void* library =
            ::dlopen(VAXO_BENCH_RUNTIME_ROOT "/bin/libVaxoOrvexAdapter.so", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) fail(std::string("dlopen: ") + ::dlerror());
        GetVideoChannel = bind<decltype(GetVideoChannel)>(library, "GetVideoChannel");
        SetupCommonParams = bind<decltype(SetupCommonParams)>(library, "SetupCommonParams");
        StartAcquisition = bind<decltype(StartAcquisition)>(library, "StartAcquisition");
        StopAcquisition = bind<decltype(StopAcquisition)>(library, "StopAcquisition");
        WaitForIntegration = bind<decltype(WaitForIntegration)>(library, "WaitForIntegration");
        GetImageAttributes = bind<decltype(GetImageAttributes)>(library, "GetImageAttributes");
        GetImage = bind<decltype(GetImage)>(library, "GetImage");
        WriteValue = bind<decltype(WriteValue)>(library, "WriteValue");
        // Channel index i is process i of board 0, whose only DMA has id i.
        for (const FrameSize& frame : kFrames) {
            ChannelDescriptor descriptor{};
            descriptor.hostField = 609;
            if (GetVideoChannel(errstr, static_cast<std::int32_t>(frame.dma), &descriptor) != 0) {
                fail(std::string("GetVideoChannel: ") + errstr);
            }
            if (descriptor.width != frame.width || descriptor.height != frame.height) {
                fail(std::string("unexpected channel ") + descriptor.name);
            }
            csAIK_CommonParams params{};
            params.width = frame.width;
            params.height = frame.height;
            if (SetupCommonParams(errstr, descriptor.handle, &params) != 0) {
                fail(std::string("SetupCommonParams: ") + errstr);
            }
            if (WriteValue(errstr, descriptor.handle, "AcquisitionStrategy", "OldestFirst") != 0) {
                fail(std::string("AcquisitionStrategy: ") + errstr);
            }
            handles_[frame.dma] = descriptor.handle;
        }
    }

    std::map<unsigned, std::uint64_t> handles_;
};

// Per-frame times of one run in microseconds. A run's mean on a shared machine carries every
// preemption, so each run reports medians.
struct Samples {
    std::vector<double> total, wakeUp, attributes, getImage, handBack, queries, floor;
    std::uint64_t pending = 0;
    void clear(std::size_t expected) {
        for (auto* list : {&total, &wakeUp, &attributes, &getImage, &handBack, &queries, &floor}) {
            list->clear();
            list->reserve(expected);
        }
        pending = 0;
    }
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// WaitForIntegration (asked again while pending), GetImageAttributes with the time stamp, and
// GetImage into host memory: what the host does for every image.
void ExportCycle(benchmark::State& state, const FrameSize& frame) {
    Adapter& adapter = Adapter::instance();
    const std::uint64_t handle = adapter.handle(frame);
    std::vector<unsigned char> host(frame.bytes(), 1);
    Samples times;
    times.clear(static_cast<std::size_t>(state.max_iterations));
    pinTo(1);
    if (adapter.StartAcquisition(adapter.errstr, handle) != 0) {
        fail(std::string("StartAcquisition: ") + adapter.errstr);
    }
    pinTo(0);
    for (auto _ : state) {
        Machine::instance().waitFull(0, frame.dma);
        std::uint32_t result = 0;
        const Clock::time_point start = Clock::now();
        do {
            if (adapter.WaitForIntegration(adapter.errstr, handle, &result) != 0) {
                fail(std::string("WaitForIntegration: ") + adapter.errstr);
            }
            if (result == kResultPending) ++times.pending;
        } while (result == kResultPending);
        const Clock::time_point woken = Clock::now();
        csAIK_ImageAttributes attributes{};
        attributes.hostField = 56;
        if (adapter.GetImageAttributes(adapter.errstr, handle, &attributes, &result) != 0) {
            fail(std::string("GetImageAttributes: ") + adapter.errstr);
        }
        const Clock::time_point described = Clock::now();
        if (adapter.GetImage(adapter.errstr, handle, host.data(), &result) != 0 || result != 0) {
            fail(std::string("GetImage: ") + adapter.errstr);
        }
        const Clock::time_point fetched = Clock::now();
        benchmark::DoNotOptimize(attributes);
        benchmark::ClobberMemory();
        times.total.push_back(microseconds(fetched - start));
        times.wakeUp.push_back(microseconds(woken - start));
        times.attributes.push_back(microseconds(described - woken));
        times.getImage.push_back(microseconds(fetched - described));
        state.SetIterationTime(std::chrono::duration<double>(fetched - start).count());
    }
    if (adapter.StopAcquisition(adapter.errstr, handle) != 0) {
        fail(std::string("StopAcquisition: ") + adapter.errstr);
    }
    benchmark::DoNotOptimize(host.data());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.bytes()));
    state.counters["median_us"] = median(times.total);
    state.counters["wake_us"] = median(times.wakeUp);
    state.counters["attr_us"] = median(times.attributes);
    state.counters["getimage_us"] = median(times.getImage);
    state.counters["pending"] = static_cast<double>(times.pending);
}

// ---------------------------------------------------------------------------------------------
// The reference: the same library filling the same ring, with no adapter in between.

class Library {
  public:
    static Library& instance() {
        static Library library;
        return library;
    }

    decltype(&::Rv_InitEx) initEx;
    decltype(&::Rv_AllocMemHead) allocMemHead;
    decltype(&::Rv_AddMem) addMem;
    decltype(&::Rv_registerApcHandler) registerApcHandler;
    decltype(&::Rv_AcquireEx) acquireEx;
    decltype(&::Rv_stopAcquireEx) stopAcquireEx;
    decltype(&::Rv_getImageEx) getImageEx;
    decltype(&::Rv_getStatusEx) getStatusEx;
    decltype(&::Rv_setStatusEx) setStatusEx;
    decltype(&::Rv_getLastErrorNumber) lastError;
    RvGrabber* grabber = nullptr;

  private:
    Library() {
        void* library = Machine::instance().rvlib();
        // Nested in the adapter's own initialisation; held for the whole run.
        if (bind<decltype(&::Rv_InitLibraries)>(library, "Rv_InitLibraries")(nullptr) != 0) {
            fail("Rv_InitLibraries failed");
        }
        initEx = bind<decltype(initEx)>(library, "Rv_InitEx");
        allocMemHead = bind<decltype(allocMemHead)>(library, "Rv_AllocMemHead");
        addMem = bind<decltype(addMem)>(library, "Rv_AddMem");
        registerApcHandler = bind<decltype(registerApcHandler)>(library, "Rv_registerApcHandler");
        acquireEx = bind<decltype(acquireEx)>(library, "Rv_AcquireEx");
        stopAcquireEx = bind<decltype(stopAcquireEx)>(library, "Rv_stopAcquireEx");
        getImageEx = bind<decltype(getImageEx)>(library, "Rv_getImageEx");
        getStatusEx = bind<decltype(getStatusEx)>(library, "Rv_getStatusEx");
        setStatusEx = bind<decltype(setStatusEx)>(library, "Rv_setStatusEx");
        lastError = bind<decltype(lastError)>(library, "Rv_getLastErrorNumber");
        grabber = initEx(Machine::instance().applet().c_str(), 1, 0);
        if (grabber == nullptr) {
            fail("cannot load the bench applet: " + std::to_string(lastError(nullptr)));
        }
    }
};

// A ring of malloc'ed buffers (as the adapter's) registered with the library; the library's
// callback queues each filled buffer, the host takes the oldest and gives it back.
class ReferenceRing {
  public:
    explicit ReferenceRing(const FrameSize& frame) : frame_(frame) {
        Library& library = Library::instance();
        head_ = library.allocMemHead(library.grabber, kBufferCount * frame.bytes(), kBufferCount);
        if (head_ == nullptr)
            fail("Rv_AllocMemHead: " + std::to_string(library.lastError(nullptr)));
        for (unsigned n = 0; n < kBufferCount; ++n) {
            memory_.push_back(static_cast<unsigned char*>(std::malloc(frame.bytes())));
            if (library.addMem(library.grabber, memory_.back(), frame.bytes(), n, head_) < 0) {
                fail("Rv_AddMem failed");
            }
        }
    }

    void start() {
        Library& library = Library::instance();
        std::lock_guard<std::mutex> hold(mutex_);
        ready_.clear();
        RvApcControl control{0, &ReferenceRing::callback, this, 0x7FFFFFFF, 0};
        if (library.registerApcHandler(library.grabber, frame_.dma, &control, 0) != 0 ||
            library.acquireEx(library.grabber, frame_.dma, -1, RV_ACQ_BLOCKING, head_) != 0) {
            fail("cannot start the reference acquisition");
        }
    }

    void stop() {
        Library& library = Library::instance();
        library.stopAcquireEx(library.grabber, frame_.dma, head_, 0);
        library.registerApcHandler(library.grabber, frame_.dma, nullptr, 0);
    }

    // The oldest waiting buffer becomes the host's (blocks while none is waiting).
    unsigned char* take() {
        std::unique_lock<std::mutex> hold(mutex_);
        ready_condition_.wait(hold, [this] { return !ready_.empty(); });
        current_ = ready_.front();
        ready_.pop_front();
        return memory_[static_cast<std::size_t>(current_)];
    }

    // Gives the host's buffer back to the library, timing the hand-back alone and the two
    // blocked-buffer queries the adapter used to make around it.
    void handBack(Samples& times) {
        Library& library = Library::instance();
        std::lock_guard<std::mutex> hold(mutex_);
        const Clock::time_point start = Clock::now();
        library.setStatusEx(library.grabber, RV_STATUS_UNBLOCK, current_ + 1, frame_.dma, head_);
        const Clock::time_point handedBack = Clock::now();
        benchmark::DoNotOptimize(
            library.getStatusEx(library.grabber, RV_STATUS_BLOCKED_BUFFERS, 0, frame_.dma, head_));
        benchmark::DoNotOptimize(
            library.getStatusEx(library.grabber, RV_STATUS_BLOCKED_BUFFERS, 0, frame_.dma, head_));
        const Clock::time_point queried = Clock::now();
        times.handBack.push_back(microseconds(handedBack - start));
        times.queries.push_back(microseconds(queried - handedBack));
    }

  private:
    static int callback(std::int64_t picture, void* context) {
        auto* ring = static_cast<ReferenceRing*>(context);
        Library& library = Library::instance();
        const std::int64_t buffer = library.getImageEx(library.grabber, RV_IMAGE_BUFFER_NUMBER,
                                                       picture, ring->frame_.dma, 0, ring->head_);
        {
            std::lock_guard<std::mutex> hold(ring->mutex_);
            ring->ready_.push_back(buffer);
        }
        ring->ready_condition_.notify_one();
        return 0;
    }

    const FrameSize frame_;
    RvMemHead* head_ = nullptr;
    std::vector<unsigned char*> memory_;
    std::mutex mutex_;
    std::condition_variable ready_condition_;
    std::deque<std::int64_t> ready_;
    std::int64_t current_ = -1;
};

ReferenceRing& referenceRing(const FrameSize& frame) {
    static std::map<unsigned, std::unique_ptr<ReferenceRing>> rings;
    auto& ring = rings[frame.dma];
    if (!ring) ring = std::make_unique<ReferenceRing>(frame);
    return *ring;
}

// Only the memcpy is timed: from the oldest waiting buffer, written by the library's thread, into
// the same host memory every time. The clock waits as in ExportCycle.
void WrittenMemcpy(benchmark::State& state, const FrameSize& frame) {
    ReferenceRing& ring = referenceRing(frame);
    std::vector<unsigned char> host(frame.bytes(), 1);
    Samples times;
    times.clear(static_cast<std::size_t>(state.max_iterations));
    pinTo(1);
    ring.start();
    pinTo(0);
    for (auto _ : state) {
        Machine::instance().waitFull(1, frame.dma);
        const unsigned char* source = ring.take();
        const Clock::time_point start = Clock::now();
        std::memcpy(host.data(), source, frame.bytes());
        benchmark::ClobberMemory();
        const Clock::time_point copied = Clock::now();
        ring.handBack(times);
        times.total.push_back(microseconds(copied - start));
        times.floor.push_back(times.total.back() + times.handBack.back());
        state.SetIterationTime(std::chrono::duration<double>(copied - start).count());
    }
    ring.stop();
    benchmark::DoNotOptimize(host.data());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.bytes()));
    state.counters["median_us"] = median(times.total);
    state.counters["handback_us"] = median(times.handBack);
    state.counters["queries_us"] = median(times.queries);
    state.counters["floor_us"] = median(times.floor);
}

// Prints the ratios after the table from the per-frame medians of the runs (the median over
// repetitions when there are several).
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                for (const auto& counter : run.counters) {
                    runs_[name][counter.first].push_back(counter.second.value);
                }
            } else if (run.aggregate_name == "median") {
                for (const auto& counter : run.counters) {
                    medians_[name][counter.first] = counter.second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nExport cycle against memcpy of a buffer the library's thread has written\n"
            "(per-frame medians in microseconds; ratio = memcpy / cycle, target >= 0.9;\n"
            " floor = memcpy and the library's hand-back, what any host pays per frame):\n");
        std::printf("  %-14s %9s %9s %6s %9s %6s | %8s %8s %9s | %9s %8s\n", "frame", "memcpy",
                    "cycle", "ratio", "floor", "ratio", "wake-up", "attrib", "GetImage",
                    "hand-back", "queries");
        for (const FrameSize& frame : kFrames) {
            const std::string cycle = std::string("ExportCycle/") + frame.name;
            const std::string copy = std::string("WrittenMemcpy/") + frame.name;
            const double copyUs = value(copy, "median_us");
            const double floorUs = value(copy, "floor_us");
            const double cycleUs = value(cycle, "median_us");
            if (copyUs <= 0 || cycleUs <= 0) continue;
            std::printf("  %-14s %9.1f %9.1f %6.2f %9.1f %6.2f | %8.2f %8.2f %9.1f | %9.2f %8.2f\n",
                        frame.name, copyUs, cycleUs, copyUs / cycleUs, floorUs, floorUs / cycleUs,
                        value(cycle, "wake_us"), value(cycle, "attr_us"),
                        value(cycle, "getimage_us"), value(copy, "handback_us"),
                        value(copy, "queries_us"));
        }
        std::printf(
            "  (wake-up, attrib, GetImage: WaitForIntegration, GetImageAttributes and GetImage of\n"
            "   the cycle; hand-back: the library's Rv_setStatusEx alone and queries: two\n"
            "   Rv_getStatusEx, both timed in the reference)\n");
    }

  private:
    double value(const std::string& name, const std::string& counter) {
        const auto aggregated = medians_.find(name);
        if (aggregated != medians_.end() && aggregated->second.count(counter) != 0) {
            return aggregated->second[counter];
        }
        return median(runs_[name][counter]);
    }

    std::map<std::string, std::map<std::string, std::vector<double>>> runs_;
    std::map<std::string, std::map<std::string, double>> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Every frame-sized block gets its own mapping, so the adapter's ring, the reference's ring
    // and the host memory all start at the same offset within a page. Left to itself, malloc
    // raises this threshold when a large block is freed (as the 37 MB ring is between runs), and
    // later rings then land anywhere on the heap: the relative alignment of source and
    // destination alone changes a 640x480 copy by up to a fifth, which would be measured as
    // the adapter's cost or the reference's.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The adapter takes board 0 before the reference loads board 1.
    Adapter::instance();
    Library::instance();
    for (const FrameSize& frame : kFrames) {
        benchmark::RegisterBenchmark(("WrittenMemcpy/" + std::string(frame.name)).c_str(),
                                     WrittenMemcpy, frame)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("ExportCycle/" + std::string(frame.name)).c_str(),
                                     ExportCycle, frame)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime();
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
