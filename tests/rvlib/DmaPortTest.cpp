/*
 * Tests DmaPort on a SimGrabber that runs a triggered 640x480 applet. The cases cover ring sizes
 * per pixel format, the rule that applyCommonParams must make the buffers before start, frames
 * delivered to a DmaObserver and handed back, library calls that depend on tracing, refused
 * writes, injected library failures followed by recovery, and destruction with and without a
 * stoppable acquisition. RecordingObserver collects the callbacks, and the tests read them only
 * after waitIdle and stop.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "errors/AIKException.h"
#include "logging/Logger.h"
#include "rvlib/DmaObserver.h"
#include "rvlib/DmaPort.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimGrabber.h"

namespace {

using vaxo::test::SimGrabber;

// Records what the port reports. Hands each buffer straight back unless told to hold them.
// newBuffer and dmaEvent run on the library's thread.
class RecordingObserver : public DmaObserver {
  public:
    // The first eight bytes of each frame carry its picture number, so three triggers record 1, 2
    // and 3.
    void newBuffer(std::weak_ptr<Buffer> weak) override {
        std::shared_ptr<Buffer> buffer = weak.lock();
        std::uint64_t picture = 0;
        std::memcpy(&picture, buffer->data, sizeof(picture));
        // Locked because newBuffer runs on the library's thread, while the test thread reads the
        // vectors later.
        std::lock_guard<std::mutex> hold(mutex);
        pictures.push_back(picture);
        timestamps.push_back(buffer->frameValue);
        indices.push_back(buffer->index);
        if (holdBuffers) {
            held.push_back(buffer);
        } else {
            // Handing the buffer back returns it to the port's ring; held buffers stay out of the
            // ring for as long as held keeps them.
            buffer->release(buffer.get());
        }
    }
    void dmaEvent(std::int64_t code) override {
        std::lock_guard<std::mutex> hold(mutex);
        events.push_back(code);
    }
    void buffersAllocated() override { ++allocations; }
    void acquisitionStarting() override { ++starts; }
    void bufferStuck(std::int64_t code) override {
        std::lock_guard<std::mutex> hold(mutex);
        stuck.push_back(code);
    }

    std::mutex mutex;
    bool holdBuffers = false;
    std::vector<std::uint64_t> pictures;
    std::vector<std::uint64_t> timestamps;
    std::vector<std::int32_t> indices;
    std::vector<std::int64_t> events;
    std::vector<std::int64_t> stuck;
    std::vector<std::shared_ptr<Buffer>> held;
    int allocations = 0;
    int starts = 0;
};

class DmaPortOnSimulator : public ::testing::Test {
  protected:
    // The observer is set before any buffer is made, so buffersAllocated and acquisitionStarting
    // are seen from the first call on.
    explicit DmaPortOnSimulator(const char* format = "Gray8")
        : sim(SimGrabber::triggeredApplet(640, 480, format)),
          port(DmaPort::create(0, sim.handle())) {
        port->setObserver(&observer);
    }

    // Members are destroyed in reverse order, so the port goes before the observer it reports to
    // and before the grabber it uses.
    SimGrabber sim;
    RecordingObserver observer;
    std::shared_ptr<DmaPort> port;
};

struct SizeCase {
    const char* format;
    std::uint64_t bufferSize;
};

class DmaPortSizes : public ::testing::TestWithParam<SizeCase> {};

// Each buffer is width x height x bytes per pixel: 640 x 480 x 1 = 307200 for Gray8, and x 2, x 3
// and x 6 for Gray16, RGB24 and RGB48. The one head holds all five: 5 x 307200 = 1536000 bytes for
// Gray8, passed as the second argument with the count 5 after it.
TEST_P(DmaPortSizes, FiveBuffersOfOneFrameInOneHead) {
    SimGrabber sim(SimGrabber::triggeredApplet(640, 480, GetParam().format));
    auto port = DmaPort::create(0, sim.handle());
    port->applyCommonParams();
    ASSERT_EQ(port->buffers().size(), 5u);
    for (const auto& buffer : port->buffers()) EXPECT_EQ(buffer->size, GetParam().bufferSize);
    const std::vector<std::int64_t> head = sim.lastArguments("Rv_AllocMemHead");
    ASSERT_GE(head.size(), 3u);
    EXPECT_EQ(head[1], static_cast<std::int64_t>(5 * GetParam().bufferSize));
    EXPECT_EQ(head[2], 5);
}

INSTANTIATE_TEST_SUITE_P(Formats, DmaPortSizes,
                         ::testing::Values(SizeCase{"Gray8", 307200}, SizeCase{"RGB48", 1843200},
                                           SizeCase{"RGB24", 921600}, SizeCase{"Gray16", 614400}));

TEST(DmaPortSize, ProductIsComputedIn64Bits) {
    // 40000 x 40000 x 6 = 9600000000, which is past 4294967295, so a 32-bit product would wrap.
    EXPECT_EQ(DmaPort::imageSize(40000, 40000, 6), 9600000000ull);
}

// Start without buffers and stop without a running acquisition both throw; a second start while
// running does not call Rv_AcquireEx again.
TEST_F(DmaPortOnSimulator, StartNeedsBuffersAndStopNeedsARunningAcquisition) {
    EXPECT_EQ(vaxo::test::failureText([&] { port->start(); }),
              "AIKException: Acquisistion is not setup");
    EXPECT_EQ(vaxo::test::failureText([&] { port->stop(); }),
              "AIKException: Acquisition is not running");
    port->applyCommonParams();
    port->start();
    port->start();  // the second start does nothing
    EXPECT_EQ(sim.callCount("Rv_AcquireEx"), 1);
    port->stop();
    EXPECT_FALSE(port->isRunning());
}

TEST_F(DmaPortOnSimulator, BufferCountZeroStillReportsTheAllocation) {
    // Writing the count re-makes the ring at once. With 0 the observer still hears of one
    // allocation, the ring is empty and start is refused.
    port->features()->write("BufferCount", "0");
    EXPECT_EQ(observer.allocations, 1);
    EXPECT_TRUE(port->buffers().empty());
    EXPECT_EQ(vaxo::test::failureText([&] { port->start(); }),
              "AIKException: Acquisistion is not setup");
}

TEST_F(DmaPortOnSimulator, FramesArriveCountedStampedAndHandedBackWithIndexPlusOne) {
    port->applyCommonParams();
    port->start();
    // waitIdle lets all three pictures be delivered on channel 0 before stop.
    sim.trigger(0, 3);
    sim.waitIdle(0);
    port->stop();
    EXPECT_EQ(observer.pictures, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(observer.indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_LT(observer.timestamps[0], observer.timestamps[1]);
    EXPECT_LT(observer.timestamps[1], observer.timestamps[2]);
    char count[256];
    port->features()->read("FrameCountSinceLastStart", count);
    EXPECT_STREQ(count, "3");
    const std::vector<std::int64_t> handBack = sim.lastArguments("Rv_setStatusEx");
    ASSERT_GE(handBack.size(), 3u);
    // The hand-back passes 512 and the buffer index plus one: the third frame used index 2 and is
    // returned as 3.
    EXPECT_EQ(handBack[1], 512);
    EXPECT_EQ(handBack[2], 3) << "buffer index 2 is handed back as 3";
    EXPECT_EQ(sim.counters(0).buffersHandedBack, 3u);
}

TEST_F(DmaPortOnSimulator, HandBackWithTracesOffIsOneLibraryCall) {
    port->applyCommonParams();
    port->start();
    sim.trigger(0, 3);
    sim.waitIdle(0);
    port->stop();
    EXPECT_EQ(sim.counters(0).buffersHandedBack, 3u);
    // With tracing off, each hand-back is the one Rv_setStatusEx call, and Rv_getStatusEx is only
    // needed for the trace record.
    EXPECT_EQ(sim.callCount("Rv_setStatusEx"), 3);
    EXPECT_EQ(sim.callCount("Rv_getStatusEx"), 0)
        << "the blocked-buffer counts only feed the switched-off trace record";
}

// A port whose logger passes traces (to no dispatcher).
class TracingPort : public DmaPort {
  public:
    using DmaPort::DmaPort;
    // The override makes every use of the logger inside the port pass traces, with no dispatcher
    // to receive them.
    vaxo::tools::logging::Logger* logger() override { return &tracing; }
    vaxo::tools::logging::Logger tracing{nullptr, 1, 1};
};

TEST(DmaPortTraces, HandBackWithTracesOnAsksForTheBlockedCountsAround) {
    SimGrabber sim(SimGrabber::triggeredApplet(640, 480, "Gray8"));
    RecordingObserver observer;
    {
        // The port is destroyed at the end of the block, which stops it, before the call counts
        // are read.
        auto port = std::make_shared<TracingPort>(0, sim.handle());
        port->setObserver(&observer);
        port->applyCommonParams();
        port->start();
        sim.trigger(0, 3);
        sim.waitIdle(0);
        port->stop();
    }
    EXPECT_EQ(sim.counters(0).buffersHandedBack, 3u);
    EXPECT_EQ(sim.callCount("Rv_setStatusEx"), 3);
    // Two status queries per frame, one before and one after its hand-back: 3 x 2 = 6.
    EXPECT_EQ(sim.callCount("Rv_getStatusEx"), 6) << "before and after each hand-back";
}

TEST_F(DmaPortOnSimulator, NegativePictureNumberReachesTheObserverAndCountsNoFrame) {
    port->applyCommonParams();
    port->start();
    // A negative picture number is reported through dmaEvent alone: there is no newBuffer call,
    // and the frame count stays 0.
    sim.deliverError(0, -2190);
    sim.waitIdle(0);
    port->stop();
    EXPECT_EQ(observer.events, (std::vector<std::int64_t>{-2190}));
    EXPECT_TRUE(observer.pictures.empty());
    EXPECT_EQ(port->features()->getFeature("FrameCountSinceLastStart")->getType(), 2);
    char count[256];
    port->features()->read("FrameCountSinceLastStart", count);
    EXPECT_STREQ(count, "0");
}

TEST_F(DmaPortOnSimulator, ReMakingBuffersWhileRunningIsRefused) {
    port->applyCommonParams();
    port->start();
    // While running, the ring may not be re-made, whether by applyCommonParams or by a BufferCount
    // write. The refused write keeps 5, and the same write after stop makes 8 buffers.
    EXPECT_EQ(vaxo::test::failureText([&] { port->applyCommonParams(); }),
              "AIKException: Buffers cannot be re-made while acquisition is running.");
    EXPECT_EQ(vaxo::test::failureText([&] { port->features()->write("BufferCount", "8"); }),
              "AIKException: Feature could not be written. (Buffers cannot be re-made while "
              "acquisition is "
              "running.)");
    char count[256];
    port->features()->read("BufferCount", count);
    EXPECT_STREQ(count, "5") << "the refused value is not kept";
    EXPECT_EQ(port->buffers().size(), 5u);
    port->stop();
    port->features()->write("BufferCount", "8");
    EXPECT_EQ(port->buffers().size(), 8u);
}

// A count the library refuses keeps the ring in use, and the feature shows the count it has.
TEST_F(DmaPortOnSimulator, RefusedBufferCountKeepsTheRingInUse) {
    // first holds the old ring's front buffer, to show that a refused count leaves the very same
    // ring in place.
    port->applyCommonParams();
    const std::shared_ptr<Buffer> first = port->buffers().front();
    sim.injectFailure("Rv_AllocMemHead", -2100);
    EXPECT_EQ(vaxo::test::failureText([&] { port->features()->write("BufferCount", "8"); }),
              "AIKException: Feature could not be written. (rv error code: -2100)");
    char refused[256];
    port->features()->read("BufferCount", refused);
    EXPECT_STREQ(refused, "5");
    ASSERT_EQ(port->buffers().size(), 5u);
    EXPECT_EQ(port->buffers().front(), first) << "the same ring, not a new one";
    // A ring the library refuses half-way is given back whole; the old one stays too.
    sim.injectFailure("Rv_AddMem", -2100);
    // Rv_AddMem fails after the new head was made. That head is freed, one Rv_FreeMemHead in all,
    // and the old ring remains.
    EXPECT_THROW(port->features()->write("BufferCount", "8"), AIKException);
    EXPECT_EQ(port->buffers().front(), first);
    EXPECT_EQ(sim.callCount("Rv_FreeMemHead"), 1) << "the refused head went back, no other";
    port->features()->write("BufferCount", "8");
    ASSERT_EQ(port->buffers().size(), 8u);
    port->start();
    // Even a smaller count is refused while running, and the feature keeps 8.
    EXPECT_THROW(port->features()->write("BufferCount", "3"), AIKException);
    char count[256];
    port->features()->read("BufferCount", count);
    EXPECT_STREQ(count, "8");
}

TEST_F(DmaPortOnSimulator, EachStartTellsTheObserverBeforeTheFirstPicture) {
    port->applyCommonParams();
    port->start();
    // acquisitionStarting is called once per start, including a start that follows a stop.
    EXPECT_EQ(observer.starts, 1);
    port->stop();
    port->start();
    EXPECT_EQ(observer.starts, 2);
}

TEST_F(DmaPortOnSimulator, GeometryReadsAndRefusedWrites) {
    EXPECT_EQ(port->width(), 640u);
    EXPECT_EQ(port->height(), 480u);
    EXPECT_EQ(port->format(), 3u);
    port->setWidth(320);
    EXPECT_EQ(port->width(), 320u);
    // The library's refusal of a width of 100000 or a height of 0 comes back as a runtime_error
    // naming the parameter; a failed read does the same.
    EXPECT_EQ(vaxo::test::failureText([&] { port->setWidth(100000); }),
              "runtime_error: Cannot set RV_WIDTH");
    EXPECT_EQ(vaxo::test::failureText([&] { port->setHeight(0); }),
              "runtime_error: Cannot set RV_HEIGHT");
    sim.injectFailure("Rv_getParameter", -2000);
    EXPECT_EQ(vaxo::test::failureText([&] { port->xOffset(); }),
              "runtime_error: Cannot get RV_XOFFSET");
}

// Every library failure reaches the caller as its rv error text, and leaves the port usable.
struct InjectionCase {
    const char* operation;
    bool whileStarting;  // else while making the buffers
    const char* text;
};

class DmaPortInjection : public DmaPortOnSimulator,
                         public ::testing::WithParamInterface<InjectionCase> {};

TEST_P(DmaPortInjection, FailureTextAndRecovery) {
    const InjectionCase& c = GetParam();
    // Failures while starting need the buffers made first; the other operations fail while making
    // them.
    if (c.whileStarting) port->applyCommonParams();
    sim.injectFailure(c.operation, -2100);
    if (c.whileStarting) {
        EXPECT_EQ(vaxo::test::failureText([&] { port->start(); }), c.text);
        EXPECT_FALSE(port->isRunning());
    } else {
        EXPECT_EQ(vaxo::test::failureText([&] { port->applyCommonParams(); }), c.text);
    }
    // With the injection cleared, the same port makes its buffers, starts and delivers one
    // picture, so the failure left nothing half-made in the way.
    sim.clearInjections();
    port->applyCommonParams();
    port->start();
    sim.trigger(0, 1);
    sim.waitIdle(0);
    port->stop();
    EXPECT_EQ(observer.pictures.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, DmaPortInjection,
    ::testing::Values(InjectionCase{"Rv_AllocMemHead", false, "AIKException: rv error code: -2100"},
                      InjectionCase{"Rv_AddMem", false, "AIKException: rv error code: -2100"},
                      InjectionCase{"Rv_registerApcHandler", true,
                                    "AIKException: rv error code: -2100"},
                      InjectionCase{"Rv_AcquireEx", true, "AIKException: rv error code: -2100"}),
    [](const auto& info) { return std::string(info.param.operation); });

TEST_F(DmaPortOnSimulator, FailedStopKeepsThePortRunning) {
    port->applyCommonParams();
    port->start();
    sim.injectFailure("Rv_stopAcquireEx", -2100);
    EXPECT_EQ(vaxo::test::failureText([&] { port->stop(); }), "AIKException: rv error code: -2100");
    // The port still counts as running, so a second stop can end the acquisition.
    EXPECT_TRUE(port->isRunning());
    port->stop();
    EXPECT_FALSE(port->isRunning());
}

TEST(DmaPortConstruction, UnreadableTimestampFrequencyFailsTheConstruction) {
    SimGrabber sim(SimGrabber::triggeredApplet(64, 64, "Gray8"));
    // The constructor reads the timestamp frequency through Rv_getSystemInformation, and its
    // failure escapes create as the rv error text.
    sim.injectFailure("Rv_getSystemInformation", -2001);
    try {
        DmaPort::create(0, sim.handle());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "rv error code: -2001");
    }
}

TEST_F(DmaPortOnSimulator, DestructionStopsAndFreesEverything) {
    port->applyCommonParams();
    port->start();
    sim.trigger(0, 2);
    sim.waitIdle(0);
    // Destroying a running port stops the acquisition once and frees its one head.
    port.reset();
    EXPECT_EQ(sim.callCount("Rv_stopAcquireEx"), 1);
    EXPECT_EQ(sim.callCount("Rv_FreeMemHead"), 1);
}

// The library keeps acquiring after the port is gone: its buffers must stay valid (ASan sees a
// write into freed memory otherwise) and are counted as abandoned.
TEST_F(DmaPortOnSimulator, DestructionKeepsTheBuffersWhenTheLibraryCannotBeStopped) {
    port->applyCommonParams();
    port->start();
    sim.trigger(0, 1);
    sim.waitIdle(0);
    const std::size_t abandonedBefore = DmaPort::abandonedBufferCount();
    // The stop is refused, so the library goes on writing. The port gives its 5 buffers up to the
    // abandoned count instead of freeing the head, so later writes land in memory that is still
    // live.
    sim.injectFailure("Rv_stopAcquireEx", -2100, true);
    port.reset();
    EXPECT_EQ(DmaPort::abandonedBufferCount(), abandonedBefore + 5);
    EXPECT_EQ(sim.callCount("Rv_FreeMemHead"), 0) << "no head is freed under a running DMA";
    sim.trigger(0, 3);  // written into the kept buffers, with no callback any more
    sim.waitIdle(0);
    // Four frames in all, one before destruction and three after, yet the observer saw only the
    // first: no callback reaches it once the port is gone.
    EXPECT_EQ(sim.counters(0).framesDelivered, 4u);
    EXPECT_EQ(observer.pictures.size(), 1u);
    sim.clearInjections();
}

}  // namespace
