// The engine between a DMA port of the simulated library (software-triggered) and the host.

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/BufferAccess.h"
#include "acquisition/OldestFirstOverwriteStrategy.h"
#include "errors/Pending.h"
#include "rvlib/DmaPort.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimGrabber.h"

namespace {

using vaxo::test::SimGrabber;
using namespace std::chrono_literals;

// Each test gets a 64 by 48 Gray8 triggered simulator, DMA port 0 on it, and an engine that the
// port reports to.
class EngineOnSimulator : public ::testing::Test {
  protected:
    // Members are built in declaration order, and port needs sim.handle(), so sim must stay
    // declared before port.
    EngineOnSimulator()
        : sim(SimGrabber::triggeredApplet(64, 48, "Gray8")),
          port(DmaPort::create(0, sim.handle())),
          engine(std::make_shared<AcquisitionEngine>()) {
        // Both links are needed: the engine reads buffers through the port, and the port notifies
        // the engine as frames arrive.
        engine->setDmaPort(port);
        port->setObserver(engine.get());
    }

    ~EngineOnSimulator() override {
        // The port is stopped before the members are destroyed, so acquisition has ended by the
        // time the engine is released.
        if (port->isRunning()) port->stop();
    }

    // Chooses the strategy and ring size, makes the buffers and starts; every hand-back of a
    // buffer is recorded by its ring index.
    void start(const char* strategy, const char* bufferCount) {
        // The strategy is written before port->start(), because writes during acquisition are
        // refused, as StrategyAndTransformationAreRefusedDuringAcquisition shows.
        engine->getFeatures()->write("AcquisitionStrategy", strategy);
        // BufferCount is written before buffers() is walked, so the wrapping covers the ring of
        // that size.
        port->features()->write("BufferCount", bufferCount);
        for (const auto& buffer : port->buffers()) {
            auto original = buffer->release;
            // The wrapper records the index under the mutex and calls the original release after
            // the lock is dropped, so the original never runs while the test's mutex is held.
            buffer->release = [this, original](Buffer* released) {
                {
                    std::lock_guard<std::mutex> hold(mutex);
                    handedBack.push_back(released->index);
                }
                original(released);
            };
        }
        port->start();
    }

    void frames(unsigned count) {
        // Waiting for idle means all count frames have been delivered before any assertion reads
        // queues or counters.
        sim.trigger(0, count);
        sim.waitIdle(0);
    }

    // Fetches an image and answers its picture number.
    std::uint64_t fetch() {
        // Gray8 uses one byte per pixel, so 64 * 48 bytes hold one image; its first 8 bytes carry
        // the picture number, counted from 1, and memcpy reads them without relying on alignment.
        std::vector<unsigned char> host(64 * 48);
        engine->getImage(host.data());
        std::uint64_t picture = 0;
        std::memcpy(&picture, host.data(), sizeof(picture));
        return picture;
    }

    std::vector<std::int32_t> released() {
        // A copy is returned under the lock, because release callbacks may record indices from
        // another thread.
        std::lock_guard<std::mutex> hold(mutex);
        return handedBack;
    }

    SimGrabber sim;
    std::shared_ptr<DmaPort> port;
    std::shared_ptr<AcquisitionEngine> engine;
    std::mutex mutex;
    std::vector<std::int32_t> handedBack;
};

TEST_F(EngineOnSimulator, DefaultsBeforeAnyWrite) {
    char value[256];
    engine->getFeatures()->read("AcquisitionStrategy", value);
    EXPECT_STREQ(value, "OldestFirstOverwrite");
    engine->getFeatures()->read("Transformation", value);
    EXPECT_STREQ(value, "NoTransformation");
    // Enum index 1 of AcquisitionStrategy is the default, OldestFirstOverwrite.
    EXPECT_EQ(engine->getFeatures()->getValidEnum("AcquisitionStrategy", 1),
              "OldestFirstOverwrite");
    EXPECT_FALSE(engine->isPlanar());
}

// With 5 buffers and 3 frames, each arrival gives up the image before it: buffers 0 and 1 come
// back, and picture 3 waits in buffer 2. Fetching copies picture 3 and then returns buffer 2.
TEST_F(EngineOnSimulator, NewestOnlyGivesTheNewestAndReleasesOlderInArrivalOrder) {
    start("NewestOnly", "5");
    frames(3);
    EXPECT_EQ(released(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(fetch(), 3u);
    EXPECT_EQ(released(), (std::vector<std::int32_t>{0, 1, 2}));
}

// With 4 buffers, one is kept free, so 3 images can wait; frames 4 to 6 overwrite pictures 1 to 3
// in buffers 0 to 2. No frame is lost to the library.
TEST_F(EngineOnSimulator, OldestFirstOverwriteKeepsOneBufferFreeAndDeliversTheRestInOrder) {
    start("OldestFirstOverwrite", "4");
    frames(6);
    EXPECT_EQ(released(), (std::vector<std::int32_t>{0, 1, 2}));
    {
        // The access is scoped so that it is released before fetch, which would otherwise find the
        // queues held, as QueuesHeldElsewhereForTheWholeWaitArePending shows.
        BufferAccess access(*engine->coordinator());
        EXPECT_EQ(access.freeQueue().size(), 1u);
        EXPECT_EQ(access.readyQueue().size(), 3u);
    }
    EXPECT_EQ(fetch(), 4u);
    EXPECT_EQ(fetch(), 5u);
    EXPECT_EQ(fetch(), 6u);
    EXPECT_EQ(sim.counters(0).framesLost, 0u);
}

// With 2 buffers and no overwriting, frames 3 and 4 find no free buffer and are lost. The first
// fetch reports the 2 losses, and the later fetches still give pictures 1 and 2.
TEST_F(EngineOnSimulator, OldestFirstReportsLostImagesOnceAndKeepsTheWaitingOnes) {
    start("OldestFirst", "2");
    frames(4);
    EXPECT_EQ(sim.counters(0).framesLost, 2u);
    EXPECT_EQ(vaxo::test::failureText([&] { fetch(); }),
              "AIKException: 2 images lost due buffer overflow");
    EXPECT_TRUE(released().empty()) << "no waiting image was given up";
    EXPECT_EQ(fetch(), 1u);
    EXPECT_EQ(fetch(), 2u);
}

TEST_F(EngineOnSimulator, HeldCurrentImageIsReturnedAgain) {
    start("OldestFirstOverwrite", "5");
    frames(2);
    // The second wait finds the current image still held and keeps it, and the following fetch
    // delivers that image, picture 1, before picture 2.
    engine->waitForIntegration();
    engine->waitForIntegration();
    std::shared_ptr<Buffer> current = engine->currentImage().lock();
    ASSERT_TRUE(current);
    std::uint64_t picture = 0;
    std::memcpy(&picture, current->data, sizeof(picture));
    EXPECT_EQ(picture, 1u);
    EXPECT_EQ(fetch(), 1u);
    EXPECT_EQ(fetch(), 2u);
}

TEST_F(EngineOnSimulator, NullDestinationConsumesNoImage) {
    start("OldestFirstOverwrite", "5");
    frames(1);
    // The bad destination is refused before an image is taken, so picture 1 is still the next one.
    EXPECT_EQ(vaxo::test::failureText([&] { engine->getImage(nullptr); }),
              "AIKException: Pointer to raw memory is not valid");
    EXPECT_EQ(fetch(), 1u);
}

TEST_F(EngineOnSimulator, NoImageIsPendingAndTimeoutZeroDoesNotWait) {
    start("OldestFirstOverwrite", "5");
    try {
        engine->waitForIntegration();
        FAIL();
    } catch (const Pending& pending) {
        EXPECT_STREQ(pending.what(), "No image arrived within the given timeout.");
    }
    // A second strategy on the same coordinator is used to call waitImage(0) directly; it must
    // fail in under 50 ms rather than wait.
    OldestFirstOverwriteStrategy strategy;
    strategy.setCoordinator(engine->coordinator());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_THROW(strategy.waitImage(0), Pending);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 50ms);
}

TEST_F(EngineOnSimulator, QueuesHeldElsewhereForTheWholeWaitArePending) {
    start("OldestFirstOverwrite", "5");
    frames(1);
    // The holding flag makes the main thread start waiting only once the other thread holds the
    // access, so the lock stays held for the whole wait.
    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        BufferAccess access(*engine->coordinator());
        holding = true;
        while (!done) std::this_thread::sleep_for(1ms);
    });
    while (!holding) std::this_thread::sleep_for(1ms);
    try {
        engine->waitForIntegration();
        ADD_FAILURE() << "no Pending";
    } catch (const Pending& pending) {
        EXPECT_STREQ(pending.what(), "Cannot lock BufferAccess.");
    }
    done = true;
    holder.join();
    EXPECT_EQ(fetch(), 1u) << "the image is still there";
}

// A wait with the largest int64 timeout must return once the producer's frame arrives 50 ms later,
// and the image stays ready for fetch to return as picture 1.
TEST_F(EngineOnSimulator, LargestTimeoutWaitsForTheNextImage) {
    start("OldestFirstOverwrite", "5");
    OldestFirstOverwriteStrategy strategy;
    strategy.setCoordinator(engine->coordinator());
    // The port reports to the engine, whose strategy shares the coordinator with this one.
    std::thread producer([&] {
        std::this_thread::sleep_for(50ms);
        sim.trigger(0, 1);
    });
    strategy.waitImage(std::numeric_limits<std::int64_t>::max());
    producer.join();
    EXPECT_EQ(fetch(), 1u);
}

// Both writes are refused while the port runs and leave the values unchanged; after stop, the same
// writes succeed.
TEST_F(EngineOnSimulator, StrategyAndTransformationAreRefusedDuringAcquisition) {
    start("OldestFirstOverwrite", "5");
    const std::string refused =
        "AIKException: Feature could not be written. (This feature cannot be modified during "
        "acquisition.)";
    EXPECT_EQ(vaxo::test::failureText(
                  [&] { engine->getFeatures()->write("AcquisitionStrategy", "NewestOnly"); }),
              refused);
    EXPECT_EQ(vaxo::test::failureText(
                  [&] { engine->getFeatures()->write("Transformation", "RGB8PackedToPlanar"); }),
              refused);
    char value[256];
    engine->getFeatures()->read("AcquisitionStrategy", value);
    EXPECT_STREQ(value, "OldestFirstOverwrite");
    EXPECT_FALSE(engine->isPlanar());
    port->stop();
    engine->getFeatures()->write("Transformation", "RGB8PackedToPlanar");
    EXPECT_TRUE(engine->isPlanar());
    engine->getFeatures()->write("AcquisitionStrategy", "NewestOnly");
    engine->getFeatures()->read("AcquisitionStrategy", value);
    EXPECT_STREQ(value, "NewestOnly");
}

// Over 300 rounds of 10 frames, the host fetches round % 4 images per round (0 to 3), and every
// 7th round also holds one image current. After each round, all 5 buffers must be accounted for.
TEST_F(EngineOnSimulator, EveryBufferIsAccountedForOverThousandsOfFrames) {
    start("OldestFirstOverwrite", "5");
    std::uint64_t last = 0;
    for (int round = 0; round < 300; ++round) {
        frames(10);
        for (int i = 0; i < round % 4; ++i) {
            const std::uint64_t picture = fetch();
            // Picture numbers must rise strictly, even though overwriting skips some of them.
            EXPECT_GT(picture, last);
            last = picture;
        }
        if (round % 7 == 0) engine->waitForIntegration();  // leave one image current
        BufferAccess access(*engine->coordinator());
        // The current image counts as held while its weak_ptr has not expired.
        const std::size_t held =
            access.readyQueue().size() + (access.getCurrent().expired() ? 0 : 1);
        ASSERT_EQ(access.freeQueue().size() + held, 5u) << "round " << round;
        // The held count must equal what the library reports as blocked buffers, so the engine and
        // the library agree on every buffer.
        ASSERT_EQ(
            static_cast<std::int64_t>(held),
            Rv_getStatusEx(port->handle(), RV_STATUS_BLOCKED_BUFFERS, 0, 0, port->memoryHead()))
            << "round " << round;
    }
    EXPECT_EQ(sim.counters(0).framesDelivered, 3000u);
}

struct RestartCase {
    const char* strategy;
    std::vector<std::uint64_t> secondRun;  // what the host gets of the restarted run's 2 frames
};

// Lets gtest print a case by its strategy name instead of raw bytes.
void PrintTo(const RestartCase& c, std::ostream* out) { *out << c.strategy; }

class EngineRestart : public EngineOnSimulator,
                      public ::testing::WithParamInterface<RestartCase> {};

// A restart without re-made buffers begins from a clean ring: nothing of the first run is
// delivered, every buffer the library fills is handed back once, and the queues hold the ring.
TEST_P(EngineRestart, BeginsFromACleanRing) {
    // The first run fills a 4-buffer ring, and the host then holds one image. The restart reuses
    // the same buffers, since BufferCount is not written again, and the second run's pictures
    // count from 1.
    start(GetParam().strategy, "4");
    frames(6);
    engine->waitForIntegration();  // the host holds an image of the first run
    port->stop();
    port->start();
    // The library's counters restart with each start, so nothing of the first run is counted after
    // the restart.
    EXPECT_EQ(sim.counters(0).buffersHandedBack, 0u);
    frames(2);
    std::vector<std::uint64_t> pictures;
    // Fetching goes on until Pending, which drains everything the second run left; under
    // NewestOnly, picture 1 is given up when picture 2 arrives, so only picture 2 remains.
    for (;;) {
        try {
            pictures.push_back(fetch());
        } catch (const Pending&) {
            break;
        }
    }
    EXPECT_EQ(pictures, GetParam().secondRun);
    const RvSimCounters counters = sim.counters(0);
    EXPECT_EQ(counters.framesLost, 0u);
    // Each buffer filled in the second run must come back exactly once.
    EXPECT_EQ(counters.buffersHandedBack, counters.framesDelivered);
    BufferAccess access(*engine->coordinator());
    EXPECT_EQ(access.freeQueue().size(), 4u);
    EXPECT_TRUE(access.readyQueue().empty());
    EXPECT_TRUE(access.getCurrent().expired());
}

INSTANTIATE_TEST_SUITE_P(Strategies, EngineRestart,
                         ::testing::Values(RestartCase{"OldestFirstOverwrite", {1, 2}},
                                           RestartCase{"NewestOnly", {2}},
                                           RestartCase{"OldestFirst", {1, 2}}),
                         [](const auto& info) { return std::string(info.param.strategy); });

// The library counts lost images from each start; so do the reports.
TEST_F(EngineOnSimulator, OldestFirstReportsTheLossesOfEachRun) {
    // Each run sends 2 + lost frames into 2 buffers. The report must give that run's losses (1, 2,
    // 3), not a running total (1, 3, 6), and pictures 1 and 2 survive each time.
    start("OldestFirst", "2");
    for (const unsigned lost : {1u, 2u, 3u}) {
        frames(2 + lost);
        EXPECT_EQ(vaxo::test::failureText([&] { fetch(); }),
                  "AIKException: " + std::to_string(lost) + " images lost due buffer overflow");
        EXPECT_EQ(fetch(), 1u);
        EXPECT_EQ(fetch(), 2u);
        port->stop();
        port->start();
    }
}

// Hosts may choose a strategy or transformation while another thread waits for an image.
TEST_F(EngineOnSimulator, ChoosingWhileAnotherThreadWaitsOrFetches) {
    // The port is stopped after 2 frames, so strategy and transformation writes are allowed and no
    // new frame arrives while they race with the host thread.
    start("OldestFirstOverwrite", "4");
    frames(2);
    port->stop();
    std::atomic<bool> done{false};
    std::thread host([&] {
        // The buffer is three bytes per pixel, large enough for images fetched while the planar
        // RGB transformation is chosen.
        std::vector<unsigned char> image(64 * 48 * 3);
        while (!done) {
            try {
                engine->waitForIntegration();
                engine->getImage(image.data());
            } catch (const Pending&) {
            }
        }
    });
    const char* strategies[] = {"NewestOnly", "OldestFirst", "OldestFirstOverwrite"};
    const char* transformations[] = {"RGB8PackedToPlanar", "NoTransformation"};
    for (int i = 0; i < 60; ++i) {
        engine->getFeatures()->write("AcquisitionStrategy", strategies[i % 3]);
        engine->getFeatures()->write("Transformation", transformations[i % 2]);
        std::this_thread::sleep_for(1ms);
    }
    done = true;
    host.join();
    // Across all the strategy switches, each of the 2 images must be fetched and handed back once,
    // neither lost nor delivered twice.
    EXPECT_EQ(sim.counters(0).buffersHandedBack, 2u) << "both images were fetched once";
}

TEST_F(EngineOnSimulator, AWaitingHostThreadUsesNoCpu) {
    start("OldestFirstOverwrite", "5");
    timespec before{}, after{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    const auto start = std::chrono::steady_clock::now();
    // Each wait with no image ends in Pending; the 30 waits together must last at least 210 ms of
    // wall time.
    for (int i = 0; i < 30; ++i) EXPECT_THROW(engine->waitForIntegration(), Pending);
    const auto wall = std::chrono::steady_clock::now() - start;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    // The nanosecond difference may be negative, but added to the whole seconds it still gives the
    // right total.
    const double cpuSeconds =
        (after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_GE(wall, 30 * 7ms);
    // The thread's CPU time must stay below 20% of the wall time, which shows the waits block
    // rather than spin.
    EXPECT_LT(cpuSeconds, 0.2 * std::chrono::duration<double>(wall).count());
}

}  // namespace
