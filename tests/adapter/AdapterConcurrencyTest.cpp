// Host threads and the frame-grabber library's callback thread running freely together through
// the exports of the dlopen'ed adapter, within what the host promises: GetVideoChannel and
// ReleaseVideoChannel never run beside another export, and no camera connector feature is used
// from two threads at once. The channels free-run at the simulator's full rate. Run under
// VAXO_SANITIZER=tsan and asan as well: that is where these tests earn their keep.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FreeRunningAdapter.h"

namespace {

using vaxo::test::FreeRunningAdapter;
using namespace std::chrono_literals;

constexpr const char* kRefusedWhileRunning =
    "Feature could not be written. (This feature cannot be modified during acquisition.)";

class AdapterConcurrency : public ::testing::Test {
  protected:
    explicit AdapterConcurrency(int processes = 2) : rig(processes), host(rig.host()) {}

    std::uint64_t open(std::int32_t index) {
        ChannelDescriptor descriptor{};
        descriptor.hostField = 609;
        char errstr[256] = {};
        EXPECT_EQ(host.GetVideoChannel(errstr, index, &descriptor), 0) << errstr;
        return descriptor.handle;
    }

    void setUp(std::uint64_t handle, std::uint32_t width, std::uint32_t height) {
        csAIK_CommonParams params{};
        params.width = width;
        params.height = height;
        char errstr[256] = {};
        ASSERT_EQ(host.SetupCommonParams(errstr, handle, &params), 0) << errstr;
    }

    void call(const std::function<std::int32_t(char*)>& exportCall) {
        char errstr[256] = {};
        ASSERT_EQ(exportCall(errstr), 0) << errstr;
    }

    std::string read(std::uint64_t handle, const char* name) {
        char errstr[256] = {};
        char value[256] = {};
        EXPECT_EQ(host.ReadValue(errstr, handle, name, value), 0) << name << ": " << errstr;
        return value;
    }

    // A host thread's fetch cycle on one channel until `done`: wait, attributes, image. Checks
    // that pictures arrive in increasing order with the channel's geometry; a wait refused
    // because acquisition stopped under it ends nothing, the thread asks again.
    struct Fetcher {
        std::atomic<bool> done{false};
        std::atomic<std::uint64_t> received{0};
        std::atomic<std::uint64_t> lastPicture{0};
        std::atomic<std::uint32_t> width{FreeRunningAdapter::kWidth};
        std::thread thread;
    };
    void startFetching(Fetcher& fetcher, std::uint64_t handle, bool planar) {
        fetcher.thread = std::thread([this, &fetcher, handle, planar] {
            std::vector<unsigned char> memory(FreeRunningAdapter::kPixels * 3);
            char errstr[256] = {};
            while (!fetcher.done.load()) {
                std::uint32_t result = 1;
                if (host.WaitForIntegration(errstr, handle, &result) != 0) {
                    EXPECT_STREQ(errstr, "Acquisition is not running");
                    std::this_thread::yield();
                    continue;
                }
                if (result == 4096) continue;
                csAIK_ImageAttributes attributes{};
                attributes.hostField = 45;
                if (host.GetImageAttributes(errstr, handle, &attributes, &result) != 0) {
                    ADD_FAILURE() << errstr;
                    continue;
                }
                if (result == 4096) continue;  // the buffer lock not had in time: ask again
                EXPECT_EQ(attributes.width, fetcher.width.load());
                EXPECT_EQ(attributes.pixelFormat, planar ? 2 : 7) << "RGB24, planar or packed";
                if (host.GetImage(errstr, handle, memory.data(), &result) != 0) {
                    ADD_FAILURE() << errstr;
                    continue;
                }
                if (result != 0) continue;
                const std::uint64_t picture = FreeRunningAdapter::pictureNumber(memory, planar);
                EXPECT_GT(picture, fetcher.lastPicture.load()) << "pictures out of order";
                fetcher.lastPicture = picture;
                ++fetcher.received;
            }
        });
    }
    // Waits until the fetcher has received `count` images in all, at most 30 s.
    void awaitReceived(const Fetcher& fetcher, std::uint64_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (fetcher.received.load() < count) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "images stopped coming";
            std::this_thread::yield();
        }
    }
    void stopFetching(Fetcher& fetcher) {
        fetcher.done = true;
        fetcher.thread.join();
    }

    // Gives back what a stopped channel still holds; answers the images received.
    std::uint64_t drain(std::uint64_t handle) {
        std::vector<unsigned char> memory(FreeRunningAdapter::kPixels * 3);
        char errstr[256] = {};
        std::uint64_t drained = 0;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            std::uint32_t result = 1;
            if (host.GetImage(errstr, handle, memory.data(), &result) != 0) continue;  // a loss
            if (result == 4096) return drained;
            ++drained;
        }
        ADD_FAILURE() << "images keep coming from a stopped channel";
        return drained;
    }

    void expectNothingLeftInTheLibrary() {
        const RvSimLiveCounts live = rig.liveCounts();
        EXPECT_EQ(live.grabbers, 0u);
        EXPECT_EQ(live.memoryHeads, 0u);
        EXPECT_EQ(live.acquisitionThreads, 0u);
    }

    FreeRunningAdapter rig;
    vaxo::test::AdapterHost& host;
};

// Channel 1 (process 0) acquires at full rate and is fetched by one host thread while another
// reads its counter and tries to change it; four host threads read and write the engine, DMA
// port and frame-grabber parameter features of channel 2 (process 1, idle) side by side.
TEST_F(AdapterConcurrency, FeaturesOfOneChannelWhileAnotherAcquiresAtFullRate) {
    const std::uint64_t acquiring = open(0);
    const std::uint64_t idle = open(1);
    setUp(acquiring, FreeRunningAdapter::kWidth, FreeRunningAdapter::kHeight);
    call([&](char* e) { return host.StartAcquisition(e, acquiring); });
    Fetcher fetcher;
    startFetching(fetcher, acquiring, false);

    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {  // the acquiring channel's features, refused while it runs
        char errstr[256];
        std::uint64_t counted = 0;
        while (!done.load()) {
            const std::uint64_t now = std::stoull(read(acquiring, "FrameCountSinceLastStart"));
            EXPECT_GE(now, counted);
            counted = now;
            EXPECT_EQ(host.WriteValue(errstr, acquiring, "AcquisitionStrategy", "NewestOnly"), 1);
            EXPECT_STREQ(errstr, kRefusedWhileRunning);
            EXPECT_EQ(read(acquiring, "AcquisitionStrategy"), "OldestFirstOverwrite");
            EXPECT_EQ(host.WriteValue(errstr, acquiring, "Transformation", "RGB8PackedToPlanar"),
                      1);
            EXPECT_STREQ(errstr, kRefusedWhileRunning);
            EXPECT_EQ(host.WriteValue(errstr, acquiring, "BufferCount", "3"), 1);
            EXPECT_STREQ(errstr,
                         "Feature could not be written. (Buffers cannot be re-made while "
                         "acquisition is running.)");
            EXPECT_EQ(read(acquiring, "BufferCount"), "5");
        }
    });
    threads.emplace_back([&] {  // engine features of the idle channel
        const char* strategies[] = {"NewestOnly", "OldestFirst", "OldestFirstOverwrite"};
        const char* transformations[] = {"RGB8PackedToPlanar", "NoTransformation"};
        for (unsigned i = 0; !done.load(); ++i) {
            char errstr[256];
            EXPECT_EQ(host.WriteValue(errstr, idle, "AcquisitionStrategy", strategies[i % 3]), 0)
                << errstr;
            EXPECT_EQ(host.WriteValue(errstr, idle, "Transformation", transformations[i % 2]), 0)
                << errstr;
            EXPECT_EQ(read(idle, "AcquisitionStrategy"), strategies[i % 3]);
            EXPECT_EQ(read(idle, "Transformation"), transformations[i % 2]);
        }
    });
    threads.emplace_back([&] {  // DMA port features of the idle channel: re-made buffers
        for (unsigned i = 0; !done.load(); ++i) {
            const std::string count = std::to_string(3 + i % 5);
            char errstr[256];
            EXPECT_EQ(host.WriteValue(errstr, idle, "BufferCount", count.c_str()), 0) << errstr;
            EXPECT_EQ(read(idle, "BufferCount"), count);
            EXPECT_EQ(read(idle, "FrameCountSinceLastStart"), "0");
            EXPECT_NE(read(idle, "TimestampFrequency"), "0");
        }
    });
    threads.emplace_back([&] {  // frame-grabber parameters of the idle channel, by name
        for (unsigned i = 0; !done.load(); ++i) {
            char errstr[256];
            const std::string step = std::to_string(1 + i % 7);
            EXPECT_EQ(host.WriteValue(errstr, idle, "RvFeatureKey", "PatternStep"), 0) << errstr;
            EXPECT_EQ(host.WriteValue(errstr, idle, "RvIntValue", step.c_str()), 0) << errstr;
            EXPECT_EQ(read(idle, "RvIntValue"), step);
            EXPECT_EQ(host.WriteValue(errstr, idle, "RvFeatureKey", "ChannelLabel"), 0) << errstr;
            EXPECT_EQ(host.WriteValue(errstr, idle, "RvStringValue", step.c_str()), 0) << errstr;
            EXPECT_EQ(read(idle, "RvStringValue"), step);
        }
    });
    threads.emplace_back([&] {  // every feature of the idle channel, read by position
        char errstr[256];
        char name[256];
        char value[256];
        while (!done.load()) {
            for (std::uint32_t i = 0; host.GetFeatureName(errstr, idle, i, name) == 0; ++i) {
                std::int32_t type = 0;
                EXPECT_EQ(host.GetFeatureType(errstr, idle, name, &type), 0) << name;
                // Values that cannot be read (commands, a parameter of another type) fail
                // with a text; anything else is a value.
                if (host.ReadValue(errstr, idle, name, value) != 0) {
                    EXPECT_NE(errstr[0], '\0');
                }
            }
        }
    });

    std::this_thread::sleep_for(1500ms);
    done = true;
    for (std::thread& thread : threads) thread.join();
    stopFetching(fetcher);
    call([&](char* e) { return host.StopAcquisition(e, acquiring); });
    drain(acquiring);
    const RvSimCounters counters = rig.counters(0);
    EXPECT_GT(fetcher.received.load(), 0u);
    EXPECT_EQ(counters.buffersHandedBack, counters.framesDelivered);
    EXPECT_EQ(counters.framesLost, 0u);
    EXPECT_EQ(rig.counters(1).framesDelivered, 0u) << "the idle channel never ran";

    call([&](char* e) { return host.ReleaseVideoChannel(e, idle); });
    call([&](char* e) { return host.ReleaseVideoChannel(e, acquiring); });
    expectNothingLeftInTheLibrary();
}

struct TeardownCase {
    const char* strategy;
    const char* transformation;
};

void PrintTo(const TeardownCase& c, std::ostream* out) {
    *out << c.strategy << "/" << c.transformation;
}

class AdapterTeardown : public AdapterConcurrency,
                        public ::testing::WithParamInterface<TeardownCase> {
  protected:
    AdapterTeardown() : AdapterConcurrency(1) {}
};

// StopAcquisition arrives while a host thread waits or fetches and the library delivers; the
// last ReleaseVideoChannel arrives while the library still delivers (the host's own threads have
// stopped calling, as it promises). Rounds alternate between kept and re-made buffers.
TEST_P(AdapterTeardown, StopAndLastReleaseWhileCallbacksAreInFlight) {
    const TeardownCase& c = GetParam();
    const bool planar = std::string(c.transformation) == "RGB8PackedToPlanar";
    for (int session = 0; session < 3; ++session) {
        const std::uint64_t handle = open(0);
        call(
            [&](char* e) { return host.WriteValue(e, handle, "AcquisitionStrategy", c.strategy); });
        call([&](char* e) {
            return host.WriteValue(e, handle, "Transformation", c.transformation);
        });
        setUp(handle, FreeRunningAdapter::kWidth, FreeRunningAdapter::kHeight);
        for (int round = 0; round < 4; ++round) {
            call([&](char* e) { return host.StartAcquisition(e, handle); });
            Fetcher fetcher;
            startFetching(fetcher, handle, planar);
            awaitReceived(fetcher, 20);
            call([&](char* e) { return host.StopAcquisition(e, handle); });
            stopFetching(fetcher);
            drain(handle);
            const RvSimCounters counters = rig.counters(0);
            EXPECT_EQ(counters.buffersHandedBack, counters.framesDelivered) << "round " << round;
            if (round % 2 == 1) {
                call([&](char* e) { return host.WriteValue(e, handle, "BufferCount", "3"); });
            }
        }
        call([&](char* e) { return host.StartAcquisition(e, handle); });
        Fetcher fetcher;
        startFetching(fetcher, handle, planar);
        awaitReceived(fetcher, 20);
        stopFetching(fetcher);
        const std::uint64_t before = rig.counters(0).framesDelivered;
        if (std::string(c.strategy) != "OldestFirst") {
            // The overwriting strategies keep the library delivering with nobody fetching.
            while (rig.counters(0).framesDelivered < before + 10) std::this_thread::yield();
        }
        call([&](char* e) { return host.ReleaseVideoChannel(e, handle); });
        expectNothingLeftInTheLibrary();
    }
}

INSTANTIATE_TEST_SUITE_P(StrategiesAndTransformations, AdapterTeardown,
                         ::testing::Values(TeardownCase{"OldestFirstOverwrite", "NoTransformation"},
                                           TeardownCase{"NewestOnly", "RGB8PackedToPlanar"},
                                           TeardownCase{"OldestFirst", "RGB8PackedToPlanar"}),
                         [](const auto& info) {
                             return std::string(info.param.strategy) + "_" +
                                    info.param.transformation;
                         });

// The library refuses geometry while it acquires: SetupCommonParams fails with the DMA port's
// text, the running acquisition and its buffers are untouched, and the same set-up succeeds
// once acquisition has stopped.
TEST_F(AdapterConcurrency, SetupCommonParamsDuringAcquisitionIsRefused) {
    const std::uint64_t handle = open(0);
    setUp(handle, FreeRunningAdapter::kWidth, FreeRunningAdapter::kHeight);
    call([&](char* e) { return host.StartAcquisition(e, handle); });
    Fetcher fetcher;
    startFetching(fetcher, handle, false);
    awaitReceived(fetcher, 10);

    csAIK_CommonParams smaller{};
    smaller.width = 32;
    smaller.height = 16;
    char errstr[256] = {};
    EXPECT_EQ(host.SetupCommonParams(errstr, handle, &smaller), 1);
    EXPECT_STREQ(errstr, "Cannot set RV_WIDTH");
    EXPECT_EQ(read(handle, "BufferCount"), "5");
    const std::uint64_t receivedAtRefusal = fetcher.received.load();
    awaitReceived(fetcher, receivedAtRefusal + 10);

    call([&](char* e) { return host.StopAcquisition(e, handle); });
    stopFetching(fetcher);
    drain(handle);
    const RvSimCounters counters = rig.counters(0);
    EXPECT_EQ(counters.buffersHandedBack, counters.framesDelivered);

    EXPECT_EQ(host.SetupCommonParams(errstr, handle, &smaller), 0) << errstr;
    call([&](char* e) { return host.StartAcquisition(e, handle); });
    Fetcher smallerImages;
    smallerImages.width = 32;
    startFetching(smallerImages, handle, false);
    awaitReceived(smallerImages, 10);
    call([&](char* e) { return host.StopAcquisition(e, handle); });
    stopFetching(smallerImages);
    call([&](char* e) { return host.ReleaseVideoChannel(e, handle); });
    expectNothingLeftInTheLibrary();
}

}  // namespace
