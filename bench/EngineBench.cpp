// The engine's image path against the simulated frame-grabber library (software-triggered):
// fetch-and-copy of a ready image (buffer hand-back included) against memcpy of the same bytes,
// the wake-up latency from the library's callback to a waiting waitForIntegration returning, and
// the simulator's frames themselves: a frame of played images against a frame of the test
// pattern. Ratios and percentiles are printed at the end of the run.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "errors/Pending.h"
#include "rvlib/DmaPort.h"
#include "rvlib/RvLibrary.h"
#include "sim/include/rvlib5_sim.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FrameSize {
    const char* name;
    unsigned width;
    unsigned height;
    const char* format;
    unsigned bytesPerPixel;
};

const FrameSize kFrames[] = {
    {"640x480 mono", 640, 480, "Gray8", 1},
    {"2048x1536 RGB", 2048, 1536, "RGB24", 3},
    {"4096x3072 RGB", 4096, 3072, "RGB24", 3},
};

// Stamps the callback's arrival, then hands the buffer on to the engine. On the library's thread.
class StampingObserver : public DmaObserver {
  public:
    void newBuffer(std::weak_ptr<Buffer> buffer) override {
        arrival.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
        engine->newBuffer(std::move(buffer));
    }
    void dmaEvent(std::int64_t code) override { engine->dmaEvent(code); }
    void buffersAllocated() override { engine->buffersAllocated(); }
    void acquisitionStarting() override { engine->acquisitionStarting(); }
    void bufferStuck(std::int64_t code) override { engine->bufferStuck(code); }

    std::shared_ptr<AcquisitionEngine> engine;
    std::atomic<Clock::rep> arrival{0};
};

// The simulated library, bound from the build's runtime root, with its trigger controls.
class Simulator {
  public:
    static Simulator& instance() {
        static Simulator simulator;
        return simulator;
    }

    // Loads a software-triggered applet of this size on board 0 and makes a started channel.
    struct Channel {
        RvGrabber* grabber = nullptr;
        std::shared_ptr<DmaPort> port;
        std::shared_ptr<AcquisitionEngine> engine;
        ~Channel() {
            if (port && port->isRunning()) port->stop();
            engine.reset();
            port.reset();
            if (grabber != nullptr) Rv_FreeGrabber(grabber);
        }
    };

    // With a stamping observer, the port reports to it and it forwards to the engine. With
    // played, the channel plays images of the frame's size (playedImages()).
    std::unique_ptr<Channel> open(const FrameSize& frame, StampingObserver* stamping = nullptr,
                                  bool played = false) {
        const std::string applet = directory_ + "/bench-" + std::to_string(frame.width) +
                                   (played ? "-played" : "") + ".bsx";
        std::ofstream(applet) << R"({"name": "Bench", "frameRate": 0, "triggerMode": "software",)"
                              << R"("processes": [{"cameraPorts": 1, "dmas": [{"width": )"
                              << frame.width << R"(, "height": )" << frame.height
                              << R"(, "format": ")" << frame.format
                              << R"(", "maxWidth": 8192, "maxHeight": 8192)"
                              << (played ? R"(, "images": ")" + playedImages(frame) + "\"" : "")
                              << "}]}]}";
        auto channel = std::make_unique<Channel>();
        channel->grabber = Rv_InitEx(applet.c_str(), 0, 0);
        if (channel->grabber == nullptr) {
            std::fprintf(stderr, "cannot load the bench applet: %d\n",
                         Rv_getLastErrorNumber(nullptr));
            std::exit(1);
        }
        channel->port = DmaPort::create(0, channel->grabber);
        channel->engine = std::make_shared<AcquisitionEngine>();
        channel->engine->setDmaPort(channel->port);
        if (stamping != nullptr) stamping->engine = channel->engine;
        channel->port->setObserver(stamping != nullptr ? static_cast<DmaObserver*>(stamping)
                                                       : channel->engine.get());
        channel->port->applyCommonParams();
        channel->port->start();
        return channel;
    }

    void trigger() const { trigger_(0, 0, 1); }
    void waitIdle() const { waitIdle_(0, 0, 10000); }

  private:
    // A folder of two PNG images of the frame's size: noise, so that no frame is a run of one
    // value.
    std::string playedImages(const FrameSize& frame) const {
        const std::string folder = directory_ + "/images-" + std::to_string(frame.width);
        std::filesystem::create_directories(folder);
        const int channels = frame.bytesPerPixel == 1 ? 1 : 3;
        std::vector<unsigned char> pixels(std::size_t{frame.width} * frame.height * channels);
        std::uint32_t noise = 12345;
        for (int image = 0; image < 2; ++image) {
            for (unsigned char& sample : pixels) {
                noise = noise * 1664525u + 1013904223u;
                sample = static_cast<unsigned char>(noise >> 24);
            }
            const std::string file = folder + "/" + std::to_string(image) + ".png";
            stbi_write_png(file.c_str(), static_cast<int>(frame.width),
                           static_cast<int>(frame.height), channels, pixels.data(),
                           static_cast<int>(frame.width) * channels);
        }
        return folder;
    }

    Simulator() {
        directory_ = (std::filesystem::temp_directory_path() / "vaxo-engine-bench").string();
        std::filesystem::create_directories(directory_);
        ::setenv("VAXODIR5_64", VAXO_BENCH_RUNTIME_ROOT, 1);
        if (Rv_InitLibraries(nullptr) != 0) {
            std::fprintf(stderr, "the simulated library is not in %s/bin\n",
                         VAXO_BENCH_RUNTIME_ROOT);
            std::exit(1);
        }
        void* library =
            ::dlopen(VAXO_BENCH_RUNTIME_ROOT "/bin/librvlib5.so", RTLD_NOW | RTLD_NOLOAD);
        trigger_ = reinterpret_cast<decltype(&RvSim_trigger)>(::dlsym(library, "RvSim_trigger"));
        waitIdle_ = reinterpret_cast<decltype(&RvSim_waitIdle)>(::dlsym(library, "RvSim_waitIdle"));
    }

    std::string directory_;
    decltype(&RvSim_trigger) trigger_ = nullptr;
    decltype(&RvSim_waitIdle) waitIdle_ = nullptr;
};

void recordBytes(benchmark::State& state, std::uint64_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Fetch-and-copy of an image that is ready: the simulator writes the frame while the clock is
// stopped, then getImage copies it into host memory and hands the buffer back.
void FetchAndCopy(benchmark::State& state, const FrameSize& frame) {
    auto channel = Simulator::instance().open(frame);
    const std::uint64_t bytes = std::uint64_t{frame.width} * frame.height * frame.bytesPerPixel;
    std::vector<unsigned char> host(bytes, 1);
    for (auto _ : state) {
        state.PauseTiming();
        Simulator::instance().trigger();
        Simulator::instance().waitIdle();
        state.ResumeTiming();
        channel->engine->getImage(host.data());
    }
    benchmark::DoNotOptimize(host.data());
    recordBytes(state, bytes);
}

// The reference: memcpy of the same bytes from the same DMA buffer, just written by the
// simulator, into the same host memory. Only the copy is timed; the fetch that gives the buffer
// back runs while the clock is stopped.
void Memcpy(benchmark::State& state, const FrameSize& frame) {
    auto channel = Simulator::instance().open(frame);
    const std::uint64_t bytes = std::uint64_t{frame.width} * frame.height * frame.bytesPerPixel;
    std::vector<unsigned char> host(bytes, 1);
    std::vector<unsigned char> scratch(bytes, 1);
    for (auto _ : state) {
        state.PauseTiming();
        Simulator::instance().trigger();
        Simulator::instance().waitIdle();
        std::shared_ptr<Buffer> buffer = channel->engine->currentImage().lock();
        state.ResumeTiming();
        std::memcpy(host.data(), buffer->data, bytes);
        benchmark::ClobberMemory();
        state.PauseTiming();
        buffer.reset();
        channel->engine->getImage(scratch.data());
        state.ResumeTiming();
    }
    recordBytes(state, bytes);
}

// One frame of the simulator: a trigger, the frame written into a free DMA buffer and reported
// to the engine, until the library is idle again; the test pattern, or images played in its
// place. The fetch that hands the buffer back runs while the clock is stopped.
void SimulatorFrame(benchmark::State& state, const FrameSize& frame, bool played) {
    auto channel = Simulator::instance().open(frame, nullptr, played);
    const std::uint64_t bytes = std::uint64_t{frame.width} * frame.height * frame.bytesPerPixel;
    std::vector<unsigned char> host(bytes, 1);
    for (auto _ : state) {
        Simulator::instance().trigger();
        Simulator::instance().waitIdle();
        state.PauseTiming();
        channel->engine->getImage(host.data());
        state.ResumeTiming();
    }
    recordBytes(state, bytes);
}

std::vector<double> latenciesMicroseconds;

// The value below which the given fraction of the samples lies.
double percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size()));
    return samples[std::min(samples.size() - 1, index)];
}

// A host thread waits in waitForIntegration; another thread triggers a frame after 1 ms. The
// latency is from the callback's arrival to the wait returning.
void WakeUpLatency(benchmark::State& state) {
    StampingObserver observer;
    auto channel = Simulator::instance().open(kFrames[0], &observer);
    std::vector<unsigned char> host(640 * 480);
    latenciesMicroseconds.clear();
    for (auto _ : state) {
        std::thread trigger([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Simulator::instance().trigger();
        });
        for (;;) {
            try {
                channel->engine->waitForIntegration();
                break;
            } catch (const Pending&) {
            }
        }
        const auto returned = Clock::now().time_since_epoch().count();
        trigger.join();
        const auto arrival = observer.arrival.load(std::memory_order_acquire);
        latenciesMicroseconds.push_back(
            std::chrono::duration<double, std::micro>(Clock::duration(returned - arrival)).count());
        channel->engine->getImage(host.data());
    }
    state.counters["median_us"] = percentile(latenciesMicroseconds, 0.5);
    state.counters["p99_us"] = percentile(latenciesMicroseconds, 0.99);
}

// Collects mean times per run to print the ratios after the table.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Keyed by the registered name, without suffixes such as "/real_time".
            if (run.run_type == Run::RT_Iteration) {
                seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatios(
            "Fetch-and-copy against memcpy of the same bytes (1.0 = as fast; target >= 0.9 on "
            "RGB)",
            "Memcpy/", "FetchAndCopy/");
        printRatios(
            "Played images against the test pattern, one simulator frame (1.0 = as fast; target "
            ">= 1.0)",
            "SimulatorFrame/pattern/", "SimulatorFrame/played/");
        if (!latenciesMicroseconds.empty()) {
            std::printf(
                "\nWake-up latency, callback to waitForIntegration returning (target: median < 100 "
                "us):\n"
                "  median %.1f us, 99th percentile %.1f us over %zu frames\n",
                percentile(latenciesMicroseconds, 0.5), percentile(latenciesMicroseconds, 0.99),
                latenciesMicroseconds.size());
        }
    }

  private:
    // Per frame size, the reference's time over the measured one, for the sizes both ran.
    void printRatios(const char* title, const std::string& reference,
                     const std::string& measured) const {
        std::printf("\n%s:\n", title);
        for (const FrameSize& frame : kFrames) {
            const auto base = seconds_.find(reference + frame.name);
            const auto timed = seconds_.find(measured + frame.name);
            if (base == seconds_.end() || timed == seconds_.end()) continue;
            std::printf("  %-14s %.2f\n", frame.name, base->second / timed->second);
        }
    }

    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    for (const FrameSize& frame : kFrames) {
        benchmark::RegisterBenchmark((std::string("Memcpy/") + frame.name).c_str(), Memcpy, frame)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("FetchAndCopy/") + frame.name).c_str(),
                                     FetchAndCopy, frame)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    for (const FrameSize& frame : kFrames) {
        for (const bool played : {false, true}) {
            const std::string name =
                std::string("SimulatorFrame/") + (played ? "played/" : "pattern/") + frame.name;
            benchmark::RegisterBenchmark(name.c_str(), SimulatorFrame, frame, played)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("WakeUpLatency", WakeUpLatency)
        ->Iterations(2000)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
