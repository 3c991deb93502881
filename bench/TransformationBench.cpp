// Speed of the pixel transformations on fixed frames, warm and cold, in bytes per second of frame,
// against references measured in the same run: a plain byte loop and OpenCV's cv::split for
// RGB8PackedToPlanar, memcpy for NoTransformation. A summary of the ratios follows the table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "acquisition/Buffer.h"
#include "acquisition/NoTransformation.h"
#include "acquisition/PlanarConversion.h"
#include "acquisition/RGB8PackedToPlanar.h"
#include "bench/ByteLoop.h"

namespace {

struct FrameSize {
    const char* name;
    std::uint64_t bytes;
};

const FrameSize kFrames[] = {
    {"640x480 mono", 640u * 480u},
    {"2048x1536 RGB", 2048u * 1536u * 3u},
    {"4096x3072 RGB", 4096u * 3072u * 3u},
};

// Frames in DMA buffers and host destinations of the same size, all touched once so that no page
// fault falls into a measurement. Each iteration takes the next frame and the next destination. A
// single one stays cached as far as it fits; a pool several times the last-level cache comes from
// memory every time. Modes: "warm" (one frame, one destination), "fresh" (frames from memory as
// freshly grabbed ones are, one destination the host reuses), "cold" (both from memory).
struct FramePool {
    FramePool(std::uint64_t bytes, std::size_t frames, std::size_t destinationCount) {
        std::uint32_t state = 12345;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            auto buffer = std::make_shared<Buffer>(bytes);
            for (std::uint64_t i = 0; i < bytes; ++i) {
                state = state * 1664525u + 1013904223u;
                buffer->data[i] = static_cast<unsigned char>(state >> 24);
            }
            buffers.push_back(buffer);
        }
        for (std::size_t destination = 0; destination < destinationCount; ++destination) {
            destinations.emplace_back(bytes, 0);
        }
    }
    std::vector<std::shared_ptr<Buffer>> buffers;
    std::vector<std::vector<unsigned char>> destinations;
};

struct Mode {
    const char* name;
    bool coldFrames;
    bool coldDestinations;
};

const Mode kModes[] = {{"warm", false, false}, {"fresh", true, false}, {"cold", true, true}};

std::uint64_t largestCache() {
    std::uint64_t largest = 0;
    for (const auto& cache : benchmark::CPUInfo::Get().caches) {
        largest = std::max<std::uint64_t>(largest, static_cast<std::uint64_t>(cache.size));
    }
    return largest != 0 ? largest : 32u * 1024u * 1024u;
}

template <typename Body>
void registerBenchmark(const std::string& name, const std::string& suffix, std::uint64_t bytes,
                       const std::shared_ptr<FramePool>& pool, Body body) {
    benchmark::RegisterBenchmark(
        (name + suffix).c_str(),
        [pool, body, bytes](benchmark::State& state) {
            const std::size_t frames = pool->buffers.size();
            const std::size_t destinations = pool->destinations.size();
            std::size_t frame = 0;
            std::size_t target = 0;
            for (auto _ : state) {
                unsigned char* destination = pool->destinations[target].data();
                body(pool->buffers[frame], destination);
                benchmark::DoNotOptimize(destination);
                benchmark::ClobberMemory();
                frame = frame + 1 == frames ? 0 : frame + 1;
                target = target + 1 == destinations ? 0 : target + 1;
            }
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
        })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

void registerFrame(const FrameSize& size, const Mode& mode) {
    // Enough frames (and destinations) to pass four times the largest cache between two uses.
    const auto coldCount = static_cast<std::size_t>(4 * largestCache() / size.bytes + 2);
    auto pool = std::make_shared<FramePool>(size.bytes, mode.coldFrames ? coldCount : 1,
                                            mode.coldDestinations ? coldCount : 1);
    auto planar = std::make_shared<RGB8PackedToPlanar>();
    auto copy = std::make_shared<NoTransformation>();
    const std::uint64_t pixels = size.bytes / 3;
    const std::string suffix = std::string("/") + size.name + "/" + mode.name;

    registerBenchmark("RGB8PackedToPlanar", suffix, size.bytes, pool,
                      [planar](const std::shared_ptr<Buffer>& buffer, unsigned char* destination) {
                          planar->transform(destination, buffer);
                      });
    registerBenchmark("ByteLoop", suffix, size.bytes, pool,
                      [](const std::shared_ptr<Buffer>& buffer, unsigned char* destination) {
                          byteLoopPackedToPlanar(buffer->data, buffer->size, destination);
                      });
    registerBenchmark("cv::split", suffix, size.bytes, pool,
                      [pixels](const std::shared_ptr<Buffer>& buffer, unsigned char* destination) {
                          const cv::Mat packed(1, static_cast<int>(pixels), CV_8UC3, buffer->data);
                          cv::Mat planes[3];
                          for (int plane = 0; plane < 3; ++plane) {
                              planes[plane] = cv::Mat(1, static_cast<int>(pixels), CV_8UC1,
                                                      destination + plane * pixels);
                          }
                          cv::split(packed, planes);
                      });
    registerBenchmark("NoTransformation", suffix, size.bytes, pool,
                      [copy](const std::shared_ptr<Buffer>& buffer, unsigned char* destination) {
                          copy->transform(destination, buffer);
                      });
    registerBenchmark("memcpy", suffix, size.bytes, pool,
                      [](const std::shared_ptr<Buffer>& buffer, unsigned char* destination) {
                          std::memcpy(destination, buffer->data, buffer->size);
                      });
    for (const PlanarConversionVariant& variant : availablePlanarConversions()) {
        registerBenchmark(std::string("kernel:") + variant.name, suffix, size.bytes, pool,
                          [kernel = variant.kernel](const std::shared_ptr<Buffer>& buffer,
                                                    unsigned char* destination) {
                              kernel(buffer->data, buffer->size, destination);
                          });
    }
}

// Prints the usual table and keeps the median time per frame of every benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Iteration) {
                times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    // Median time per frame in microseconds, 0 when the benchmark did not run.
    double median(const std::string& name) const {
        const auto aggregate = medians_.find(name);
        if (aggregate != medians_.end()) {
            return aggregate->second;
        }
        const auto found = times_.find(name);
        if (found == times_.end() || found->second.empty()) {
            return 0.0;
        }
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

  private:
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;  // reported when only aggregates are shown
};

void printSummary(const SummaryReporter& reporter) {
    const auto ratio = [&](const std::string& reference, const std::string& measured) {
        const double referenceTime = reporter.median(reference);
        const double measuredTime = reporter.median(measured);
        return measuredTime > 0.0 && referenceTime > 0.0 ? referenceTime / measuredTime : 0.0;
    };
    std::printf(
        "\nSummary (median of the repetitions; a ratio is the reference's time over the "
        "measured one's, above 1 = faster)\n");
    std::printf("%-20s %10s %16s %17s %10s %14s\n", "frame", "RGB8 GB/s", "RGB8 / ByteLoop",
                "RGB8 / cv::split", "NoTr GB/s", "NoTr / memcpy");
    for (const Mode& mode : kModes) {
        for (const FrameSize& size : kFrames) {
            const std::string suffix = std::string("/") + size.name + "/" + mode.name;
            const double planarTime = reporter.median("RGB8PackedToPlanar" + suffix);
            const double copyTime = reporter.median("NoTransformation" + suffix);
            const auto gigabytesPerSecond = [&](double microseconds) {
                return microseconds > 0.0 ? size.bytes / microseconds / 1e3 : 0.0;
            };
            const std::string frame = std::string(size.name) + " " + mode.name;
            std::printf("%-20s %10.2f %16.2f %17.2f %10.2f %14.2f\n", frame.c_str(),
                        gigabytesPerSecond(planarTime),
                        ratio("ByteLoop" + suffix, "RGB8PackedToPlanar" + suffix),
                        ratio("cv::split" + suffix, "RGB8PackedToPlanar" + suffix),
                        gigabytesPerSecond(copyTime),
                        ratio("memcpy" + suffix, "NoTransformation" + suffix));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Every candidate runs on one thread, as the host's fetch does.
    cv::setNumThreads(1);
    for (const Mode& mode : kModes) {
        for (const FrameSize& size : kFrames) {
            registerFrame(size, mode);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
