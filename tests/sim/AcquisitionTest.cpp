/*
 * Tests acquisition on the simulated grabber through the rv API: buffer rings, picture callbacks,
 * hand-back of buffers, frame loss, pixel pattern, free-run timing, stopping and memory-head
 * rules. A test registers a callback handler that records into a PictureLog, starts a blocking
 * acquisition on a BufferRing, then drives frames with RvSim_trigger or lets free run produce
 * them. It waits with RvSim_waitIdle or PictureLog::waitFor before checking picture numbers,
 * buffer numbers, timestamps and simulator counters. Each picture fills one ring buffer and holds
 * it until the host unblocks it; frames arriving with no free buffer are counted as lost.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/SimFixture.h"

namespace vaxo::test {
namespace {

// The fixture frame is 64 × 4 pixels at 1 byte each, which gives 256 bytes.
constexpr std::size_t kFrameSize = 64 * 4;  // the fixture's Gray8 channel

class AcquisitionTest : public SimFixture {
  protected:
    // The handler is registered before the acquisition starts, so the first picture already
    // reaches the log. By default, errors are delivered to the callback as well.
    void start(BufferRing& ring, PictureLog& log, uint32_t flags = RV_APC_DELIVERERRORS) {
        const RvApcControl control = log.control(flags);
        ASSERT_EQ(Rv_registerApcHandler(grabber_, 0, &control, 0), RV_OK);
        ASSERT_EQ(Rv_AcquireEx(grabber_, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_OK);
    }
    // Waiting for idle after triggering makes every triggered frame delivered or lost before the
    // caller checks anything.
    void trigger(unsigned int count) {
        ASSERT_EQ(RvSim_trigger(0, 0, count), RV_OK);
        ASSERT_EQ(RvSim_waitIdle(0, 0, 5000), RV_OK);
    }
    RvSimCounters counters() {
        RvSimCounters result{};
        EXPECT_EQ(RvSim_getCounters(0, 0, &result), RV_OK);
        return result;
    }
    // Reads the timestamp kept for one buffer of the head through RV_TIMESTAMP_LONG.
    uint64_t timestampOf(int64_t buffer, RvMemHead* head) {
        uint64_t timestamp = 0;
        EXPECT_EQ(Rv_getParameterEx(grabber_, RV_TIMESTAMP_LONG, &timestamp, 0, head, buffer),
                  RV_OK);
        return timestamp;
    }
    // The first 8 bytes of a frame hold its picture number, little-endian. Walking from byte 7
    // down makes byte 0 the lowest, so bytes 05 00 00 00 00 00 00 00 give 5.
    static uint64_t pictureNumberIn(const uint8_t* frame) {
        uint64_t number = 0;
        for (int i = 7; i >= 0; --i) number = (number << 8) | frame[i];
        return number;
    }

    // A fresh grabber is loaded for each test from a 64 × 4 Gray8 applet and kept in grabbers_.
    RvGrabber* grabber_ = load(applet(64, 4, "Gray8"));
};

TEST_F(AcquisitionTest, TriggeredFramesFillTheRingInOrderUntilHandedBack) {
    BufferRing ring(grabber_, 4, kFrameSize);
    PictureLog log;
    start(ring, log);
    trigger(3);
    EXPECT_EQ(log.pictures(), (std::vector<int64_t>{1, 2, 3}));
    uint64_t previous = 0;
    for (int64_t picture = 1; picture <= 3; ++picture) {
        const int64_t buffer =
            Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, picture, 0, 0, ring.head());
        // On a fresh ring, picture n lands in buffer n - 1.
        EXPECT_EQ(buffer, picture - 1);
        auto* data = static_cast<uint8_t*>(Rv_getImagePtrEx(grabber_, picture, 0, ring.head()));
        EXPECT_EQ(data, ring.data(static_cast<std::size_t>(picture - 1)));
        EXPECT_EQ(pictureNumberIn(data), static_cast<uint64_t>(picture));
        const uint64_t timestamp = timestampOf(buffer, ring.head());
        // Timestamps rise strictly from picture to picture.
        EXPECT_GT(timestamp, previous);
        previous = timestamp;
    }
    // The three delivered pictures each keep their buffer blocked until handed back.
    EXPECT_EQ(Rv_getStatusEx(grabber_, RV_STATUS_BLOCKED_BUFFERS, 0, 0, ring.head()), 3);

    // The unblock value is the buffer number plus one, so 2 means buffer 1.
    EXPECT_EQ(Rv_setStatusEx(grabber_, RV_STATUS_UNBLOCK, 2, 0, ring.head()), RV_OK);  // buffer 1
    EXPECT_EQ(Rv_setStatusEx(grabber_, RV_STATUS_UNBLOCK, 2, 0, ring.head()),
              RV_ERR_INVALID_VALUE);  // no longer blocked
    // Value 5 names a buffer beyond the four in the ring, which is an invalid parameter, whereas a
    // real buffer that is not blocked is an invalid value.
    EXPECT_EQ(Rv_setStatusEx(grabber_, RV_STATUS_UNBLOCK, 5, 0, ring.head()),
              RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_getStatusEx(grabber_, RV_STATUS_BLOCKED_BUFFERS, 0, 0, ring.head()), 2);
    trigger(2);  // the ring goes on after buffer 2: buffer 3, then the handed-back buffer 1
    EXPECT_EQ(Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, 4, 0, 0, ring.head()), 3);
    EXPECT_EQ(Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, 5, 0, 0, ring.head()), 1);
    // Picture 5 reused buffer 1, so picture 2 no longer maps to a buffer.
    EXPECT_EQ(Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, 2, 0, 0, ring.head()),
              RV_ERR_INVALID_VALUE);  // overwritten
    EXPECT_EQ(pictureNumberIn(ring.data(1)), 5u);
    EXPECT_GT(timestampOf(1, ring.head()), previous);

    const RvSimCounters after = counters();
    // Five pictures in total, with no loss and one hand-back.
    EXPECT_EQ(after.framesDelivered, 5u);
    EXPECT_EQ(after.framesLost, 0u);
    EXPECT_EQ(after.buffersHandedBack, 1u);
    EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
    // Stopping twice reports the acquisition as already stopped.
    EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_ERR_ACQUISITION_STOPPED);
}

TEST_F(AcquisitionTest, FramesWithoutAFreeBufferAreLostAndCounted) {
    BufferRing ring(grabber_, 2, kFrameSize);
    PictureLog log;
    start(ring, log);
    trigger(5);
    // With 2 buffers and 5 triggers, pictures 1 and 2 fill the ring and the other 3 frames are
    // lost. Lost frames get no picture number.
    EXPECT_EQ(log.pictures(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(Rv_getStatusEx(grabber_, RV_STATUS_LOST_FRAMES, 0, 0, ring.head()), 3);
    EXPECT_EQ(counters().framesLost, 3u);

    // Value 1 hands back buffer 0, so the next picture, number 3, goes there.
    EXPECT_EQ(Rv_setStatusEx(grabber_, RV_STATUS_UNBLOCK, 1, 0, ring.head()), RV_OK);
    trigger(1);
    EXPECT_EQ(log.pictures(), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, 3, 0, 0, ring.head()), 0);
    EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);

    // A new start counts afresh and numbers pictures from 1 again.
    start(ring, log);
    // The lost-frame count starts again at 0 on a new start.
    EXPECT_EQ(Rv_getStatusEx(grabber_, RV_STATUS_LOST_FRAMES, 0, 0, ring.head()), 0);
    trigger(1);
    EXPECT_EQ(log.pictures().back(), 1);
    EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
}

TEST_F(AcquisitionTest, EmptyRingLosesEveryFrame) {
    // A head with no size and no buffers is still accepted for acquisition.
    RvMemHead* head = Rv_AllocMemHead(grabber_, 0, 0);
    ASSERT_NE(head, nullptr);
    PictureLog log;
    const RvApcControl control = log.control();
    ASSERT_EQ(Rv_registerApcHandler(grabber_, 0, &control, 0), RV_OK);
    ASSERT_EQ(Rv_AcquireEx(grabber_, 0, -1, RV_ACQ_BLOCKING, head), RV_OK);
    trigger(4);
    // With no buffer at all, each of the 4 frames is lost and the callback never runs.
    EXPECT_EQ(Rv_getStatusEx(grabber_, RV_STATUS_LOST_FRAMES, 0, 0, head), 4);
    EXPECT_TRUE(log.pictures().empty());
    EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, head, 0), RV_OK);
    EXPECT_EQ(Rv_FreeMemHead(grabber_, head), RV_OK);
}

// The sensor image at (x, y): gray = (x + y) mod 256, red = x mod 256, green = y mod 256,
// blue = 192 on odd 32-pixel squares, else 64. Frame n shows it moved by (n - 1) x PatternStep.
TEST_F(AcquisitionTest, FramesCarryTheDocumentedPatternInEveryFormat) {
    struct Case {
        const char* format;
        std::size_t bytesPerPixel;
        // For Gray8, the value is (18 + 3) mod 256 = 21. The three colour formats give blue, green
        // and red in that order: 64 because (18, 3) lies in square (0, 0), then 3 and 18. Gray16
        // and RGB48 repeat each 8-bit value in both bytes.
        std::vector<uint8_t> pixel;  // frame 2 at (10, 2): sensor (5 + 10 + 3, 1 + 2) = (18, 3)
    } cases[] = {
        {"Gray8", 1, {21}},
        {"Gray16", 2, {0x15, 0x15}},
        {"RGB24", 3, {64, 3, 18}},
        {"RGBA32", 4, {64, 3, 18, 255}},
        {"RGB30", 5, {0x01, 0x31, 0x80, 0x04, 0x00}},
        {"RGB48", 6, {0x40, 0x40, 0x03, 0x03, 0x12, 0x12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The grabber is loaded with index 5, and the same 5 is passed to RvSim_trigger and
        // RvSim_waitIdle below.
        RvGrabber* grabber = load(applet(64, 4, c.format), 5);
        const uint32_t xOffset = 5, yOffset = 1;
        const uint64_t step = 3;
        ASSERT_EQ(Rv_setParameter(grabber, RV_XOFFSET, &xOffset, 0), RV_OK);
        ASSERT_EQ(Rv_setParameter(grabber, RV_YOFFSET, &yOffset, 0), RV_OK);
        // A step of 3 moves frame 2 by 3 pixels in x, which gives the 3 in the sensor coordinates
        // above.
        ASSERT_EQ(Rv_setParameterWithType(grabber, 5003, &step, 0, RV_PARAM_UINT64), RV_OK);
        const std::size_t frameSize = 64 * 4 * c.bytesPerPixel;
        BufferRing ring(grabber, 2, frameSize);
        ASSERT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_OK);
        ASSERT_EQ(RvSim_trigger(5, 0, 2), RV_OK);
        ASSERT_EQ(RvSim_waitIdle(5, 0, 5000), RV_OK);
        const uint8_t* frame = ring.data(1);
        EXPECT_EQ(pictureNumberIn(frame), 2u);
        // Row 2, column 10 of a 64-pixel-wide frame, so the byte offset is 138 for Gray8 and 414
        // for RGB24.
        const std::size_t at = (2 * 64 + 10) * c.bytesPerPixel;
        EXPECT_EQ(std::vector<uint8_t>(frame + at, frame + at + c.bytesPerPixel), c.pixel);
        if (c.bytesPerPixel == 1) {
            // Frame 1 shows sensor (5 + 10, 1 + 2) = (15, 3), and 15 + 3 = 18.
            EXPECT_EQ(ring.data(0)[at], 18);  // frame 1: not yet moved
        }
        EXPECT_EQ(Rv_stopAcquireEx(grabber, 0, ring.head(), 0), RV_OK);
        EXPECT_EQ(Rv_FreeGrabber(grabber), RV_OK);
        // The grabber freed just above is removed from grabbers_, where load put it last.
        grabbers_.pop_back();
    }
}

TEST_F(AcquisitionTest, FreeRunKeepsTheFrameRate) {
    const double rate = 200.0;
    const int32_t freeRun = RVSIM_FREE_RUN;
    // A rate of 200 gives a period of 5 ms, so ten frames need at least 50 ms.
    ASSERT_EQ(Rv_setParameterWithType(grabber_, 5001, &rate, 0, RV_PARAM_DOUBLE), RV_OK);
    ASSERT_EQ(Rv_setParameterWithType(grabber_, 5000, &freeRun, 0, RV_PARAM_INT), RV_OK);
    // Sixteen buffers leave room for the ten awaited frames with none handed back.
    BufferRing ring(grabber_, 16, kFrameSize);
    PictureLog log;
    const auto started = std::chrono::steady_clock::now();
    start(ring, log);
    ASSERT_TRUE(log.waitFor(10));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
    EXPECT_GE(elapsed, std::chrono::milliseconds(50));  // frame n comes n periods after start
    const int64_t first = Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, 1, 0, 0, ring.head());
    const int64_t tenth = Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, 10, 0, 0, ring.head());
    // Frames are stamped at their scheduled start: nine periods of 5 ms in ticks of 250 MHz
    // (less one for the rounding of each stamp to whole ticks), more only if the thread fell
    // behind.
    EXPECT_GE(timestampOf(tenth, ring.head()) - timestampOf(first, ring.head()), 11249999u);
}

TEST_F(AcquisitionTest, NoCallbackRunsAfterStopReturns) {
    const int32_t freeRun = RVSIM_FREE_RUN;
    ASSERT_EQ(Rv_setParameterWithType(grabber_, 5000, &freeRun, 0, RV_PARAM_INT), RV_OK);
    BufferRing ring(grabber_, 3, kFrameSize);  // frame rate 0: a frame whenever a buffer is free
    PictureLog log;
    std::atomic<bool> stopped{false};
    std::atomic<int> lateCallbacks{0};
    // The callback sleeps 1 ms to widen the window in which a picture could straddle the stop,
    // then hands its own buffer back (number plus one), so free run keeps producing pictures until
    // the stop.
    log.onPicture = [&](int64_t picture) {
        if (stopped) ++lateCallbacks;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Rv_setStatusEx(
            grabber_, RV_STATUS_UNBLOCK,
            Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, picture, 0, 0, ring.head()) + 1, 0,
            ring.head());
    };
    start(ring, log);
    ASSERT_TRUE(log.waitFor(20));
    ASSERT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
    // stopped is set only after Rv_stopAcquireEx returns, so any callback counted as late began
    // after the stop had completed.
    stopped = true;
    const std::size_t atStop = log.pictures().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log.pictures().size(), atStop);
    EXPECT_EQ(lateCallbacks, 0);
    // At frame rate 0, a frame is made only when a buffer is free, so none is lost.
    EXPECT_EQ(counters().framesLost, 0u);
}

TEST_F(AcquisitionTest, StopFromInsideTheCallbackEndsTheAcquisition) {
    BufferRing ring(grabber_, 8, kFrameSize);
    PictureLog log;
    std::atomic<int> stopStatus{1};
    log.onPicture = [&](int64_t picture) {
        // Stopping from within the callback thread at picture 2 must return RV_OK.
        if (picture == 2) stopStatus = Rv_stopAcquireEx(grabber_, 0, ring.head(), 0);
    };
    start(ring, log);
    ASSERT_EQ(RvSim_trigger(0, 0, 5), RV_OK);
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(RvSim_waitIdle(0, 0, 5000), RV_OK);
    EXPECT_EQ(stopStatus, RV_OK);
    // After a stop made inside the callback, further triggers are refused.
    EXPECT_EQ(RvSim_trigger(0, 0, 1), RV_ERR_ACQUISITION_STOPPED);
    EXPECT_EQ(log.pictures(), (std::vector<int64_t>{1, 2}));

    log.onPicture = nullptr;
    start(ring, log);  // joins the ended thread and starts again
    trigger(1);
    // The new acquisition numbers pictures from 1 again.
    EXPECT_EQ(log.pictures(), (std::vector<int64_t>{1, 2, 1}));
    EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
}

TEST_F(AcquisitionTest, ErrorsReachTheCallbackOnlyWhenAskedFor) {
    BufferRing ring(grabber_, 2, kFrameSize);
    // The first pass asks for error delivery and the second does not. The same ring serves both.
    for (uint32_t flags : {uint32_t{RV_APC_DELIVERERRORS}, uint32_t{0}}) {
        SCOPED_TRACE(flags);
        PictureLog log;
        start(ring, log, flags);
        ASSERT_EQ(RvSim_deliverError(0, 0, RV_ERR_TIMEOUT), RV_OK);
        ASSERT_EQ(RvSim_waitIdle(0, 0, 5000), RV_OK);
        trigger(1);
        const std::vector<int64_t> expected =
            flags != 0 ? std::vector<int64_t>{RV_ERR_TIMEOUT, 1} : std::vector<int64_t>{1};
        EXPECT_EQ(log.pictures(), expected);
        EXPECT_EQ(counters().errorsDelivered, flags != 0 ? 1u : 0u);
        ASSERT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
    }
    EXPECT_EQ(RvSim_deliverError(0, 0, RV_ERR_TIMEOUT), RV_ERR_ACQUISITION_STOPPED);
    // The value 5 is refused as an error code.
    EXPECT_EQ(RvSim_deliverError(0, 0, 5), RV_ERR_INVALID_VALUE);
}

TEST_F(AcquisitionTest, CallbackTimeoutReportsAnError) {
    BufferRing ring(grabber_, 2, kFrameSize);
    PictureLog log;
    RvApcControl control = log.control();
    // No frame is triggered, so the callback timeout is what produces the first log entry.
    control.timeout = 20;
    ASSERT_EQ(Rv_registerApcHandler(grabber_, 0, &control, 0), RV_OK);
    ASSERT_EQ(Rv_AcquireEx(grabber_, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_OK);
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
    EXPECT_EQ(log.pictures().front(), RV_ERR_TIMEOUT);
}

TEST_F(AcquisitionTest, RunningAcquisitionProtectsItsBuffersAndGeometry) {
    BufferRing ring(grabber_, 2, kFrameSize);
    PictureLog log;
    start(ring, log);
    const uint32_t width = 32;
    // Geometry, the ring's memory and its head are all refused while the acquisition runs.
    EXPECT_EQ(Rv_setParameter(grabber_, RV_WIDTH, &width, 0), RV_ERR_ACQUISITION_RUNNING);
    EXPECT_EQ(Rv_DelMem(grabber_, ring.head(), 0), RV_ERR_ACQUISITION_RUNNING);
    EXPECT_EQ(Rv_FreeMemHead(grabber_, ring.head()), RV_ERR_ACQUISITION_RUNNING);
    EXPECT_EQ(Rv_AcquireEx(grabber_, 0, -1, RV_ACQ_BLOCKING, ring.head()),
              RV_ERR_ACQUISITION_RUNNING);
    const double rate = 5.0;  // non-geometry parameters change at run time
    EXPECT_EQ(Rv_setParameterWithType(grabber_, 5001, &rate, 0, RV_PARAM_DOUBLE), RV_OK);
    EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
    // The same width that was refused during the acquisition is accepted once it stops.
    EXPECT_EQ(Rv_setParameter(grabber_, RV_WIDTH, &width, 0), RV_OK);
}

TEST_F(AcquisitionTest, MemoryHeadRulesAreEnforced) {
    // The head allows 2 buffers with a total of 512 bytes.
    RvMemHead* head = Rv_AllocMemHead(grabber_, 2 * kFrameSize, 2);
    ASSERT_NE(head, nullptr);
    std::vector<uint8_t> small(kFrameSize - 1), big(kFrameSize), other(kFrameSize);
    // Index 2 lies beyond the two buffer slots.
    EXPECT_EQ(Rv_AddMem(grabber_, big.data(), big.size(), 2, head), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_AddMem(grabber_, nullptr, big.size(), 0, head), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_AddMem(grabber_, big.data(), big.size(), 0, head), RV_OK);
    // Index 0 already holds a buffer.
    EXPECT_EQ(Rv_AddMem(grabber_, other.data(), other.size(), 0, head), RV_ERR_INVALID_PARAMETER);
    // 255 bytes fit within the total, but are one byte short of a frame.
    EXPECT_EQ(Rv_AddMem(grabber_, small.data(), small.size(), 1, head), RV_OK);
    // The start is refused because buffer 1 is smaller than a frame.
    EXPECT_EQ(Rv_AcquireEx(grabber_, 0, -1, RV_ACQ_BLOCKING, head), RV_ERR_INVALID_MEMORY);
    EXPECT_EQ(Rv_AcquireEx(grabber_, 0, -1, 1, head), RV_ERR_INVALID_PARAMETER);
    // Both a mode of 1 and a first argument of 1 are refused.
    EXPECT_EQ(Rv_AcquireEx(grabber_, 1, -1, RV_ACQ_BLOCKING, head), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_DelMem(grabber_, head, 1), RV_OK);
    EXPECT_EQ(Rv_DelMem(grabber_, head, 1), RV_ERR_INVALID_MEMORY);
    EXPECT_EQ(Rv_FreeMemHead(grabber_, head), RV_OK);
    EXPECT_EQ(Rv_FreeMemHead(grabber_, head), RV_ERR_INVALID_MEMORY);
    EXPECT_EQ(Rv_AllocMemHead(grabber_, 0, -1), nullptr);
    // The failed allocation leaves its error readable through Rv_getLastErrorNumber.
    EXPECT_EQ(Rv_getLastErrorNumber(grabber_), RV_ERR_INVALID_PARAMETER);
}

// A ring of the largest size a head takes fills in linear time (found by fuzzing: every add
// summed the whole ring, so a host asking for a million buffers hung); the total still bounds it.
TEST_F(AcquisitionTest, LargestRingFillsAndTheTotalSizeStillBoundsIt) {
    // There are 2^20 buffers with a total of 2^20 bytes. The memory has one extra byte, so the
    // last 2-byte buffer stays inside it.
    constexpr std::size_t kCount = std::size_t{1} << 20;
    RvMemHead* head = Rv_AllocMemHead(grabber_, kCount, kCount);
    ASSERT_NE(head, nullptr);
    std::vector<uint8_t> memory(kCount + 1);
    for (std::size_t n = 0; n + 1 < kCount; ++n) {
        ASSERT_EQ(Rv_AddMem(grabber_, &memory[n], 1, static_cast<int64_t>(n), head), RV_OK) << n;
    }
    const int64_t last = static_cast<int64_t>(kCount) - 1;
    // kCount - 1 one-byte buffers plus 2 bytes give kCount + 1, one over the total.
    EXPECT_EQ(Rv_AddMem(grabber_, &memory[kCount - 1], 2, last, head), RV_ERR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Rv_DelMem(grabber_, head, 0), RV_OK);
    // After index 0 is removed, kCount - 2 + 2 = kCount fits exactly.
    EXPECT_EQ(Rv_AddMem(grabber_, &memory[kCount - 1], 2, last, head), RV_OK)
        << "a removed buffer gives its size back";
    // Re-adding index 0 would again make kCount + 1.
    EXPECT_EQ(Rv_AddMem(grabber_, &memory[0], 1, 0, head), RV_ERR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Rv_FreeMemHead(grabber_, head), RV_OK);
}

TEST_F(AcquisitionTest, FreeingTheGrabberStopsItsAcquisition) {
    const int32_t freeRun = RVSIM_FREE_RUN;
    ASSERT_EQ(Rv_setParameterWithType(grabber_, 5000, &freeRun, 0, RV_PARAM_INT), RV_OK);
    // The ring is held through a pointer so it can be destroyed explicitly at the end, after its
    // grabber is freed.
    auto ring = std::make_unique<BufferRing>(grabber_, 2, kFrameSize);
    PictureLog log;
    // Handing each buffer straight back keeps free run producing pictures until the free.
    log.onPicture = [&](int64_t picture) {
        Rv_setStatusEx(
            grabber_, RV_STATUS_UNBLOCK,
            Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, picture, 0, 0, ring->head()) + 1, 0,
            ring->head());
    };
    start(*ring, log);
    ASSERT_TRUE(log.waitFor(5));
    EXPECT_EQ(Rv_FreeGrabber(grabber_), RV_OK);
    // The freed grabber is dropped from grabbers_ as well.
    grabbers_.clear();
    const std::size_t atFree = log.pictures().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(log.pictures().size(), atFree);
    // After the free, the handle is refused even for the ring's own head.
    EXPECT_EQ(Rv_FreeMemHead(grabber_, ring->head()), RV_ERR_INVALID_HANDLE);
    ring.reset();
}

// At frame rate 0 with the whole ring held, every buffer the host gives back is filled with the
// next picture: one alone (the thread finds it at its next look at the ring) as well as a batch
// (which wakes the thread), many times over, so that hand-backs meet the thread going to sleep.
TEST_F(AcquisitionTest, AtFrameRateZeroEveryHandedBackBufferIsFilledAgain) {
    const int32_t freeRun = RVSIM_FREE_RUN;
    ASSERT_EQ(Rv_setParameterWithType(grabber_, 5000, &freeRun, 0, RV_PARAM_INT), RV_OK);
    struct Case {
        std::size_t buffers;
        std::size_t handedBackTogether;
    };
    // For example, the case {5, 2} ends with 5 + 30 × 2 = 65 pictures. The case {1, 1} hands back
    // the only buffer each round.
    for (const Case& c : {Case{5, 1}, Case{5, 2}, Case{5, 4}, Case{16, 16}, Case{1, 1}}) {
        SCOPED_TRACE(std::to_string(c.buffers) + " buffers, " +
                     std::to_string(c.handedBackTogether) + " handed back together");
        BufferRing ring(grabber_, c.buffers, kFrameSize);
        PictureLog log;
        start(ring, log);
        // The whole ring fills first, so expected starts at the buffer count.
        std::size_t expected = c.buffers;
        ASSERT_TRUE(log.waitFor(expected));
        // The oldest still-held picture is the next to hand back. Pictures fill buffers in order,
        // so their numbers rise by one per hand-back.
        int64_t oldest = 1;
        for (int round = 0; round < 30; ++round) {
            for (std::size_t n = 0; n < c.handedBackTogether; ++n, ++oldest) {
                const int64_t buffer =
                    Rv_getImageEx(grabber_, RV_IMAGE_BUFFER_NUMBER, oldest, 0, 0, ring.head());
                ASSERT_GE(buffer, 0);
                ASSERT_EQ(Rv_setStatusEx(grabber_, RV_STATUS_UNBLOCK, buffer + 1, 0, ring.head()),
                          RV_OK);
            }
            expected += c.handedBackTogether;
            ASSERT_TRUE(log.waitFor(expected)) << "round " << round;
        }
        ASSERT_EQ(RvSim_waitIdle(0, 0, 5000), RV_OK);
        // Once the last round is filled, every buffer is held again.
        EXPECT_EQ(Rv_getStatusEx(grabber_, RV_STATUS_BLOCKED_BUFFERS, 0, 0, ring.head()),
                  static_cast<int64_t>(c.buffers));
        const RvSimCounters after = counters();
        EXPECT_EQ(after.framesDelivered, expected);
        EXPECT_EQ(after.framesLost, 0u);
        EXPECT_EQ(log.pictures().back(), static_cast<int64_t>(expected));
        EXPECT_EQ(Rv_stopAcquireEx(grabber_, 0, ring.head(), 0), RV_OK);
        // The handler is cleared before this iteration's log goes out of scope.
        EXPECT_EQ(Rv_registerApcHandler(grabber_, 0, nullptr, 0), RV_OK);
    }
}

}  // namespace
}  // namespace vaxo::test
