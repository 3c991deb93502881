// Free-running acquisition with a host thread fetching while frames arrive, stops arriving while
// it waits or fetches, and restarts with and without re-made buffers. Run it under
// VAXO_SANITIZER=tsan and asan too: the callback thread and the host thread overlap here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/BufferAccess.h"
#include "errors/AIKException.h"
#include "errors/Pending.h"
#include "rvlib/DmaPort.h"
#include "tests/support/SimGrabber.h"

namespace {

using vaxo::test::SimGrabber;
using namespace std::chrono_literals;

constexpr unsigned kWidth = 64;
constexpr unsigned kHeight = 48;
constexpr std::size_t kPixels = kWidth * kHeight;

// One round: the channel's frame rate (0: whenever a buffer is free), how long it runs, how
// long the host pauses after each image (a slow host lets images pile up), and how the next
// start is prepared.
struct Round {
    double frameRate;
    std::chrono::milliseconds length;
    std::chrono::milliseconds hostPause;
    bool drainBeforeRestart;  // else images still wait when acquisition starts again
    const char* remakeWith;   // "BufferCount" written before the restart, or null
};

constexpr std::array<Round, 7> kRounds = {{
    {300, 40ms, 0ms, true, nullptr},
    {2000, 40ms, 4ms, false, nullptr},
    {200, 40ms, 0ms, false, "6"},
    {0, 30ms, 0ms, true, "3"},
    {5000, 40ms, 3ms, false, nullptr},
    {300, 40ms, 0ms, true, "4"},
    {0, 30ms, 1ms, false, nullptr},
}};

struct StressCase {
    const char* strategy;
    const char* transformation;
};

void PrintTo(const StressCase& c, std::ostream* out) {
    *out << c.strategy << "/" << c.transformation;
}

// What the host received, as the packed frame the library wrote.
struct Received {
    std::vector<unsigned char> packed = std::vector<unsigned char>(kPixels * 3);
    std::uint64_t picture() const {
        std::uint64_t number = 0;
        std::memcpy(&number, packed.data(), sizeof(number));
        return number;
    }
};

// The documented RGB24 test pattern (blue, green, red) of frame n with pattern step 1 and no
// offsets; the first 8 bytes hold the picture number instead.
bool matchesPattern(const Received& frame) {
    const std::uint64_t n = frame.picture();
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 3;
            if (at + 3 <= 8) continue;
            const std::uint64_t sensorX = x + (n - 1);
            const unsigned char expected[3] = {
                static_cast<unsigned char>(((sensorX / 32 + y / 32) % 2) ? 192 : 64),
                static_cast<unsigned char>(y % 256), static_cast<unsigned char>(sensorX % 256)};
            for (unsigned c = 0; c < 3; ++c) {
                if (at + c < 8) continue;
                if (frame.packed[at + c] != expected[c]) return false;
            }
        }
    }
    return true;
}

class FreeRunningStress : public ::testing::TestWithParam<StressCase> {
  protected:
    FreeRunningStress()
        : sim(R"({"name": "FreeRun", "frameRate": 300, "triggerMode": "freeRun", "processes": [)"
              R"({"cameraPorts": 1, "dmas": [{"width": 64, "height": 48, "format": "RGB24"}]}]})"),
          port(DmaPort::create(0, sim.handle())),
          engine(std::make_shared<AcquisitionEngine>()) {
        engine->setDmaPort(port);
        port->setObserver(engine.get());
        char frequency[256];
        port->features()->read("TimestampFrequency", frequency);
        ticksPerSecond = std::stoull(frequency);
    }

    ~FreeRunningStress() override {
        if (port->isRunning()) port->stop();
    }

    void setFrameRate(double rate) {
        ASSERT_EQ(Rv_setParameterWithType(sim.handle(), 5001, &rate, 0, RV_PARAM_DOUBLE), 0);
    }

    // The library's time stamps count the monotonic clock; an image of this run is younger
    // than its start.
    std::uint64_t ticksNow() const {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        return static_cast<std::uint64_t>(static_cast<unsigned __int128>(ns) * ticksPerSecond /
                                          1000000000u);
    }

    // The host's cycle: wait, read the attributes, fetch. Answers false when nothing came.
    // Checks order, freshness and content of every image it receives.
    bool fetchOne(std::vector<unsigned char>& hostMemory) {
        try {
            engine->waitForIntegration();
            std::shared_ptr<Buffer> current = engine->currentImage().lock();
            if (!current) return false;
            const std::uint64_t stamp = current->frameValue;
            current.reset();
            engine->getImage(hostMemory.data());
            Received frame;
            if (engine->isPlanar()) {
                // Planes hold the last channel of each pixel first.
                for (std::size_t p = 0; p < kPixels; ++p) {
                    for (unsigned c = 0; c < 3; ++c) {
                        frame.packed[p * 3 + c] = hostMemory[(2 - c) * kPixels + p];
                    }
                }
            } else {
                std::memcpy(frame.packed.data(), hostMemory.data(), frame.packed.size());
            }
            const std::uint64_t picture = frame.picture();
            EXPECT_GT(picture, lastPicture) << "pictures out of order";
            EXPECT_GE(stamp, runStartTicks.load()) << "picture " << picture << " of an earlier run";
            EXPECT_TRUE(matchesPattern(frame)) << "picture " << picture << " is corrupted";
            lastPicture = picture;
            ++received;
            return true;
        } catch (const Pending&) {
            return false;
        } catch (const AIKException& e) {
            // OldestFirst reports frames the library lost; the waiting images stay.
            EXPECT_NE(std::string(e.what()).find("images lost due buffer overflow"),
                      std::string::npos)
                << e.what();
            return true;
        }
    }

    void expectTheRingAccountedFor() {
        BufferAccess access(*engine->coordinator());
        const std::size_t held =
            access.readyQueue().size() + (access.getCurrent().expired() ? 0 : 1);
        EXPECT_EQ(access.freeQueue().size() + held, port->buffers().size());
        EXPECT_EQ(
            static_cast<std::int64_t>(held),
            Rv_getStatusEx(port->handle(), RV_STATUS_BLOCKED_BUFFERS, 0, 0, port->memoryHead()));
    }

    void startRun() {
        runStartTicks = ticksNow();
        lastPicture = 0;  // the library numbers every run from 1
        port->start();
    }

    SimGrabber sim;
    std::shared_ptr<DmaPort> port;
    std::shared_ptr<AcquisitionEngine> engine;
    unsigned long long ticksPerSecond = 0;
    std::atomic<std::uint64_t> runStartTicks{0};
    std::uint64_t lastPicture = 0;  // host thread, or the main thread while the host pauses
    std::uint64_t received = 0;
};

TEST_P(FreeRunningStress, HostAndCallbackThreadsRunFreely) {
    engine->getFeatures()->write("AcquisitionStrategy", GetParam().strategy);
    engine->getFeatures()->write("Transformation", GetParam().transformation);
    port->features()->write("BufferCount", "4");

    std::mutex mutex;
    std::condition_variable changed;
    bool pauseWanted = false;
    bool paused = false;
    bool finished = false;
    std::atomic<std::uint64_t> framesSeenByCounter{0};
    std::atomic<int> hostPauseMs{static_cast<int>(kRounds[0].hostPause.count())};

    setFrameRate(kRounds[0].frameRate);
    startRun();
    std::thread host([&] {
        std::vector<unsigned char> hostMemory(kPixels * 3);
        char counter[256];
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(mutex);
                if (pauseWanted) {
                    paused = true;
                    changed.notify_all();
                    changed.wait(hold, [&] { return !pauseWanted || finished; });
                    paused = false;
                }
                if (finished) return;
            }
            if (fetchOne(hostMemory)) std::this_thread::sleep_for(hostPauseMs.load() * 1ms);
            port->features()->read("FrameCountSinceLastStart", counter);
            framesSeenByCounter =
                std::max<std::uint64_t>(framesSeenByCounter, std::stoull(counter));
        }
    });
    auto pauseHost = [&](bool pause) {
        std::unique_lock<std::mutex> hold(mutex);
        pauseWanted = pause;
        changed.notify_all();
        if (pause) changed.wait(hold, [&] { return paused; });
    };

    std::vector<unsigned char> hostMemory(kPixels * 3);
    for (std::size_t r = 0; r < kRounds.size(); ++r) {
        const Round& round = kRounds[r];
        std::this_thread::sleep_for(round.length);
        port->stop();  // while the host waits or fetches
        pauseHost(true);
        expectTheRingAccountedFor();
        if (round.drainBeforeRestart) {
            while (fetchOne(hostMemory)) {
            }
            const RvSimCounters counters = sim.counters(0);
            EXPECT_EQ(counters.buffersHandedBack, counters.framesDelivered);
            expectTheRingAccountedFor();
        }
        if (round.remakeWith != nullptr) port->features()->write("BufferCount", round.remakeWith);
        const Round& next = kRounds[(r + 1) % kRounds.size()];
        setFrameRate(next.frameRate);
        hostPauseMs = static_cast<int>(next.hostPause.count());
        startRun();
        pauseHost(false);
    }
    port->stop();
    {
        std::lock_guard<std::mutex> hold(mutex);
        finished = true;
        changed.notify_all();
    }
    host.join();
    EXPECT_GT(received, kRounds.size()) << "the host received images in most rounds";
    EXPECT_GT(framesSeenByCounter.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(StrategiesAndTransformations, FreeRunningStress,
                         ::testing::Values(StressCase{"OldestFirstOverwrite", "NoTransformation"},
                                           StressCase{"OldestFirstOverwrite", "RGB8PackedToPlanar"},
                                           StressCase{"NewestOnly", "NoTransformation"},
                                           StressCase{"NewestOnly", "RGB8PackedToPlanar"},
                                           StressCase{"OldestFirst", "NoTransformation"},
                                           StressCase{"OldestFirst", "RGB8PackedToPlanar"}),
                         [](const auto& info) {
                             return std::string(info.param.strategy) + "_" +
                                    info.param.transformation;
                         });

}  // namespace
