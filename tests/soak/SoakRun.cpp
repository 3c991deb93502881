// Soak run: a long acquisition through the adapter's exports on the simulated runtime, across
// all three strategies and both transformations, with strategy changes, re-made buffers and
// stop/start between phases, until the host has received a given number of images. Checks that
// every frame the library delivered is either received by the host in order or accounted for as
// dropped inside the adapter's ring, that every frame the library lost is reported to the host,
// that every buffer goes back to the library, and that resident memory stays flat. Prints the
// figures.
//
//   vaxo_soak [--frames N]    N images received by the host in all (default 1000000); the
//                             library delivers more, the rest being dropped or lost

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FreeRunningAdapter.h"

namespace {

using vaxo::test::FreeRunningAdapter;
using Clock = std::chrono::steady_clock;

// One phase between a start and a stop: how the host sets the channel up and how it fetches.
struct Phase {
    const char* strategy;
    const char* transformation;
    const char* frameRate;    // the library's "FrameRate" ("0": whenever a buffer is free)
    const char* bufferCount;  // written before the start (re-makes the buffers), or null
    bool setUpAgain;          // SetupCommonParams before the start (re-makes the buffers too)
    unsigned pauseEvery;      // images between 1 ms pauses of the host (0: never pauses)
};

// Paced phases with host pauses overflow the ring: OldestFirst then loses frames in the
// library, OldestFirstOverwrite drops the oldest waiting images.
constexpr std::array<Phase, 8> kPhases = {{
    {"OldestFirstOverwrite", "NoTransformation", "0", "5", true, 0},
    {"NewestOnly", "RGB8PackedToPlanar", "0", nullptr, false, 0},
    {"OldestFirst", "NoTransformation", "20000", "4", false, 20},
    {"OldestFirstOverwrite", "RGB8PackedToPlanar", "0", "8", false, 50},
    {"NewestOnly", "NoTransformation", "0", "3", true, 0},
    {"OldestFirst", "RGB8PackedToPlanar", "0", nullptr, false, 0},
    {"OldestFirst", "NoTransformation", "30000", "6", false, 10},
    {"OldestFirstOverwrite", "NoTransformation", "10000", nullptr, true, 0},
}};

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Resident memory of this process in bytes.
std::uint64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

struct Totals {
    std::uint64_t delivered = 0;  // frames the library wrote and reported
    std::uint64_t received = 0;   // images the host received
    std::uint64_t dropped = 0;    // delivered, given back inside the adapter's ring unseen
    std::uint64_t lost = 0;       // lost by the library for want of a free buffer
    std::uint64_t reported = 0;   // losses the adapter reported to the host
    std::uint64_t phases = 0;
};

class Soak {
  public:
    explicit Soak(std::uint64_t frames) : frames_(frames), rig_(1), host_(rig_.host()) {}

    int run() {
        ChannelDescriptor descriptor{};
        descriptor.hostField = 609;
        if (host_.GetVideoChannel(errstr_, 0, &descriptor) != 0)
            return refused("GetVideoChannel") ? 0 : 1;
        handle_ = descriptor.handle;
        const std::uint64_t quota = std::max<std::uint64_t>(500, frames_ / (3 * kPhases.size()));
        const Clock::time_point begin = Clock::now();
        const std::uint64_t residentOpened = residentBytes();
        std::uint64_t residentStart = 0;
        std::uint64_t residentPeak = 0;
        for (std::size_t p = 0; all_.received < frames_; ++p) {
            const Phase& phase = kPhases[p % kPhases.size()];
            if (!runPhase(phase, quota)) return 1;
            // The first round through the phases warms the allocator and the simulator up.
            if (p + 1 == kPhases.size()) residentStart = residentBytes();
            if (p + 1 >= kPhases.size()) residentPeak = std::max(residentPeak, residentBytes());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        const std::uint64_t residentEnd = residentBytes();
        if (host_.ReleaseVideoChannel(errstr_, handle_) != 0)
            return refused("ReleaseVideoChannel") ? 0 : 1;
        const RvSimLiveCounts live = rig_.liveCounts();
        bool good = live.grabbers == 0 && live.memoryHeads == 0 && live.acquisitionThreads == 0;
        if (!good) std::cerr << "the library still holds grabbers, heads or threads\n";

        std::printf("soak: %llu phases, %.1f s\n", ull(all_.phases), seconds);
        std::printf("  %-22s %10s %10s %10s %10s %10s\n", "strategy", "delivered", "received",
                    "dropped", "lost", "reported");
        for (const auto& [strategy, t] : byStrategy_) {
            std::printf("  %-22s %10llu %10llu %10llu %10llu %10llu\n", strategy.c_str(),
                        ull(t.delivered), ull(t.received), ull(t.dropped), ull(t.lost),
                        ull(t.reported));
        }
        std::printf("  %-22s %10llu %10llu %10llu %10llu %10llu\n", "all", ull(all_.delivered),
                    ull(all_.received), ull(all_.dropped), ull(all_.lost), ull(all_.reported));
        std::printf("  rate: %.0f frames/s delivered, %.0f images/s received\n",
                    all_.delivered / seconds, all_.received / seconds);
        std::printf(
            "  resident memory: %.1f MiB with the channel open, %.1f MiB after the first round, "
            "%.1f MiB peak, %.1f MiB at the end\n",
            residentOpened / 1048576.0, residentStart / 1048576.0, residentPeak / 1048576.0,
            residentEnd / 1048576.0);
        // Flat: no growth beyond allocator noise once every phase has run. Sanitizer runtimes
        // keep freed memory in quarantine, so there LeakSanitizer checks instead.
        constexpr std::uint64_t kNoise = 4u << 20;
        if (!sanitized() && residentEnd > residentStart + kNoise) {
            std::cerr << "resident memory grew by " << (residentEnd - residentStart) << " bytes\n";
            good = false;
        }
        std::printf("soak: %s\n", good ? "passed" : "FAILED");
        return good ? 0 : 1;
    }

  private:
    static unsigned long long ull(std::uint64_t v) { return v; }

    // Reports a refused export with its text; answers false.
    bool refused(const char* what) {
        std::cerr << what << ": " << errstr_ << "\n";
        return false;
    }
    bool check(bool condition, const std::string& what) {
        if (!condition) std::cerr << "phase " << all_.phases << ": " << what << "\n";
        return condition;
    }
    bool write(const char* name, const char* value) {
        if (host_.WriteValue(errstr_, handle_, name, value) == 0) return true;
        std::cerr << name << " = " << value << ": " << errstr_ << "\n";
        return false;
    }

    // One fetch: the host's cycle of wait, attributes and image. Answers false on a failure
    // that is not a reported loss.
    bool fetch(bool planar, bool waitFirst, std::uint64_t& lastPicture, Totals& phase,
               bool& gotImage) {
        gotImage = false;
        std::uint32_t result = 1;
        if (waitFirst) {
            if (host_.WaitForIntegration(errstr_, handle_, &result) != 0) return refused("wait");
            if (result == 4096) return true;
            csAIK_ImageAttributes attributes{};
            attributes.hostField = 45;
            if (host_.GetImageAttributes(errstr_, handle_, &attributes, &result) != 0) {
                return lossReport(phase);
            }
            // The attributes may also end pending (the buffer lock not had in time); the next
            // wait answers the same current image at once.
            if (result == 4096) return true;
            if (!check(attributes.width == FreeRunningAdapter::kWidth &&
                           attributes.height == FreeRunningAdapter::kHeight &&
                           attributes.pixelFormat == (planar ? 2 : 7),
                       "image attributes " + std::to_string(attributes.width) + " x " +
                           std::to_string(attributes.height) + ", format " +
                           std::to_string(attributes.pixelFormat))) {
                return false;
            }
        }
        if (host_.GetImage(errstr_, handle_, memory_.data(), &result) != 0) {
            return lossReport(phase);
        }
        if (result == 4096) return true;
        const std::uint64_t picture = FreeRunningAdapter::pictureNumber(memory_, planar);
        if (!check(picture > lastPicture, "picture " + std::to_string(picture) + " after " +
                                              std::to_string(lastPicture))) {
            return false;
        }
        lastPicture = picture;
        ++phase.received;
        gotImage = true;
        return true;
    }

    bool lossReport(Totals& phase) {
        unsigned long long count = 0;
        char tail[64] = {};
        if (std::sscanf(errstr_, "%llu images lost due buffer overflo%63s", &count, tail) != 2 ||
            std::strcmp(tail, "w") != 0) {
            return refused("fetch");
        }
        phase.reported += count;
        return true;
    }

    bool runPhase(const Phase& phase, std::uint64_t quota) {
        const bool planar = std::strcmp(phase.transformation, "RGB8PackedToPlanar") == 0;
        if (!write("AcquisitionStrategy", phase.strategy) ||
            !write("Transformation", phase.transformation) || !write("RvFeatureKey", "FrameRate") ||
            !write("RvFloatValue", phase.frameRate)) {
            return false;
        }
        if (phase.bufferCount != nullptr && !write("BufferCount", phase.bufferCount)) return false;
        if (phase.setUpAgain) {
            csAIK_CommonParams params{};
            params.width = FreeRunningAdapter::kWidth;
            params.height = FreeRunningAdapter::kHeight;
            if (host_.SetupCommonParams(errstr_, handle_, &params) != 0) return refused("set-up");
        }
        if (host_.StartAcquisition(errstr_, handle_) != 0) return refused("start");

        Totals t;
        std::uint64_t lastPicture = 0;
        bool gotImage = false;
        const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(2);
        while (t.received < quota) {
            if (!fetch(planar, true, lastPicture, t, gotImage)) return false;
            if (gotImage && phase.pauseEvery != 0 && t.received % phase.pauseEvery == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!check(gotImage || Clock::now() < giveUp, "images stopped coming")) return false;
        }
        if (host_.StopAcquisition(errstr_, handle_) != 0) return refused("stop");
        // What the stopped channel still holds, and losses not yet reported.
        for (int n = 0;; ++n) {
            if (!check(n < 10000, "images keep coming after the stop")) return false;
            const std::uint64_t before = t.received + t.reported;
            if (!fetch(planar, false, lastPicture, t, gotImage)) return false;
            if (t.received + t.reported == before) break;
        }

        const RvSimCounters c = rig_.counters(0);
        t.delivered = c.framesDelivered;
        t.lost = c.framesLost;
        t.dropped = c.framesDelivered - std::min(t.received, c.framesDelivered);
        const bool oldestFirst = std::strcmp(phase.strategy, "OldestFirst") == 0;
        const std::string of = std::string(" (") + phase.strategy + ")";
        bool good = check(t.received <= c.framesDelivered, "more images than frames" + of) &&
                    check(lastPicture == c.framesDelivered, "the newest picture " +
                                                                std::to_string(c.framesDelivered) +
                                                                " never arrived" + of) &&
                    check(c.buffersHandedBack == c.framesDelivered,
                          "buffers not handed back: " +
                              std::to_string(c.framesDelivered - c.buffersHandedBack) + of) &&
                    check(c.errorsDelivered == 0, "library errors" + of);
        if (oldestFirst) {
            good = good && check(t.dropped == 0, "OldestFirst dropped images") &&
                   check(t.reported == t.lost, "lost " + std::to_string(t.lost) + ", reported " +
                                                   std::to_string(t.reported));
        } else {
            good = good && check(t.lost == 0 && t.reported == 0, "the library lost frames" + of);
        }
        Totals& s = byStrategy_[phase.strategy];
        for (Totals* sum : {&s, &all_}) {
            sum->delivered += t.delivered;
            sum->received += t.received;
            sum->dropped += t.dropped;
            sum->lost += t.lost;
            sum->reported += t.reported;
            ++sum->phases;
        }
        return good;
    }

    std::uint64_t frames_;
    FreeRunningAdapter rig_;
    vaxo::test::AdapterHost& host_;
    std::uint64_t handle_ = 0;
    char errstr_[256] = {};
    std::vector<unsigned char> memory_ =
        std::vector<unsigned char>(FreeRunningAdapter::kPixels * 3);
    std::map<std::string, Totals> byStrategy_;
    Totals all_;
};

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t frames = 1000000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::cerr << "usage: vaxo_soak [--frames N]\n";
            return 2;
        }
    }
    try {
        return Soak(frames).run();
    } catch (const std::exception& e) {
        std::cerr << "soak: " << e.what() << "\n";
        return 1;
    }
}
