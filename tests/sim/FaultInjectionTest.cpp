/*
 * Exercises the simulated frame grabber's test controls: failure injection for one call or until
 * cleared, injected delays, call and argument recording, trigger-mode selection and per-parameter
 * read failures. Each case loads an applet through SimFixture, arms a control with an RvSim_ call,
 * then drives the ordinary Rv_ operation and checks both its status and Rv_getLastErrorNumber.
 * Controls are refused with RV_ERR_INVALID_PARAMETER when they name an unknown operation.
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

using FaultInjectionTest = SimFixture;

TEST_F(FaultInjectionTest, InjectedFailureHitsOnceOrUntilCleared) {
    RvGrabber* grabber = load(applet(64, 4, "Gray8"));
    BufferRing ring(grabber, 2, 256);
    // Runs the same steps with a one-call injection (0) and a persistent one (1).
    for (int always : {0, 1}) {
        SCOPED_TRACE(always);
        ASSERT_EQ(RvSim_injectFailure("Rv_AcquireEx", RV_ERR_CANNOT_INIT, always), RV_OK);
        EXPECT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_ERR_CANNOT_INIT);
        EXPECT_EQ(Rv_getLastErrorNumber(grabber), RV_ERR_CANNOT_INIT);
        // The failed acquire started nothing, so a software trigger on board 0, channel 0 is
        // refused.
        EXPECT_EQ(RvSim_trigger(0, 0, 1), RV_ERR_ACQUISITION_STOPPED);  // nothing was started
        // A one-call injection is used up by now, so this acquire starts the channel. A persistent
        // one fails again.
        EXPECT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()),
                  always ? RV_ERR_CANNOT_INIT : RV_OK);
        RvSim_clearInjections();
        // Only the persistent pass still needs a successful acquire after clearing, so that the
        // stop below has something to end.
        if (always) {
            EXPECT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_OK);
        }
        EXPECT_EQ(Rv_stopAcquireEx(grabber, 0, ring.head(), 0), RV_OK);
    }
}

TEST_F(FaultInjectionTest, FailedHandleOperationsReturnNullAndSetTheLastError) {
    const std::string path = writeFile("a.bsx", applet(64, 4, "Gray8"));
    ASSERT_EQ(RvSim_injectFailure("Rv_InitEx", RV_ERR_INVALID_BOARD, 0), RV_OK);
    // Operations that return a handle report failure as null. The last error is then still
    // readable with a null grabber.
    EXPECT_EQ(Rv_InitEx(path.c_str(), 0, 0), nullptr);
    EXPECT_EQ(Rv_getLastErrorNumber(nullptr), RV_ERR_INVALID_BOARD);

    RvGrabber* grabber = load(applet(64, 4, "Gray8"));
    ASSERT_EQ(RvSim_injectFailure("Rv_AllocMemHead", RV_ERR_NOT_ENOUGH_MEMORY, 0), RV_OK);
    EXPECT_EQ(Rv_AllocMemHead(grabber, 256, 1), nullptr);
    EXPECT_EQ(Rv_getLastErrorNumber(grabber), RV_ERR_NOT_ENOUGH_MEMORY);

    // Armed as persistent; it is left armed through the end of the case.
    ASSERT_EQ(RvSim_injectFailure("Rv_getImagePtrEx", RV_ERR_INVALID_MEMORY, 1), RV_OK);
    EXPECT_EQ(Rv_getImagePtrEx(grabber, 1, 0, nullptr), nullptr);
    EXPECT_EQ(Rv_getLastErrorNumber(grabber), RV_ERR_INVALID_MEMORY);
    ASSERT_EQ(RvSim_injectFailure("Rv_getBoardNameByType", RV_ERR_NOT_AVAILABLE, 0), RV_OK);
    // The one-call injection makes the first lookup return null; the second gets the real name.
    EXPECT_EQ(Rv_getBoardNameByType(2897, 1), nullptr);
    EXPECT_STREQ(Rv_getBoardNameByType(2897, 1), "VX-GEV4");
}

// A delayed operation does its work late; other calls meanwhile are not held up by it.
TEST_F(FaultInjectionTest, InjectedDelayHoldsOnlyTheDelayedCall) {
    RvGrabber* grabber = load(applet(64, 4, "Gray8"));
    // Baseline call count, so the loop below can tell when the other thread's call has been
    // recorded.
    const int64_t callsBefore = RvSim_callCount("Rv_AllocMemHead");
    const int boardType = Rv_getBoardType(0);
    ASSERT_EQ(RvSim_injectDelay("Rv_AllocMemHead", 300), RV_OK);
    std::atomic<bool> returned{false};
    const auto begin = std::chrono::steady_clock::now();
    std::thread slow([&] {
        RvMemHead* head = Rv_AllocMemHead(grabber, 256, 1);
        returned = true;
        EXPECT_NE(head, nullptr);
        EXPECT_EQ(Rv_FreeMemHead(grabber, head), RV_OK);
    });
    while (RvSim_callCount("Rv_AllocMemHead") == callsBefore) std::this_thread::yield();
    // A different operation answers while the delayed one is still waiting.
    EXPECT_EQ(Rv_getBoardType(0), boardType);
    EXPECT_FALSE(returned.load()) << "the delayed call returned before the other one";
    slow.join();
    // The whole delayed call took at least the 300 ms injected.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
    RvSim_clearInjections();
    // A name that is only the start of a real operation name is not matched.
    EXPECT_EQ(RvSim_injectDelay("Rv_Alloc", 10), RV_ERR_INVALID_PARAMETER);
}

TEST_F(FaultInjectionTest, UnknownOperationsAndZeroCodesAreRefused) {
    // Names must match exactly ("Rv_Acquire" is refused although "Rv_AcquireEx" exists), a null
    // name is refused, and so is a status of 0.
    EXPECT_EQ(RvSim_injectFailure("Rv_Acquire", RV_ERR_CANNOT_INIT, 0), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(RvSim_injectFailure(nullptr, RV_ERR_CANNOT_INIT, 0), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(RvSim_injectFailure("Rv_AcquireEx", 0, 0), RV_ERR_INVALID_PARAMETER);
    // For an unknown name, callCount returns the error status in place of a count.
    EXPECT_EQ(RvSim_callCount("Rv_Acquire"), RV_ERR_INVALID_PARAMETER);
    // An operation no case of this program calls has no arguments on record.
    int64_t values[8];
    EXPECT_EQ(RvSim_lastArguments("Rv_getParameterPropertyEx", values, 8), RV_ERR_NOT_AVAILABLE);
}

TEST_F(FaultInjectionTest, CallsAreRecordedWithTheirArguments) {
    RvGrabber* grabber = load(applet(64, 4, "Gray8"));
    BufferRing ring(grabber, 2, 256);
    const int64_t before = RvSim_callCount("Rv_setStatusEx");
    Rv_setStatusEx(grabber, RV_STATUS_UNBLOCK, 2, 0, ring.head());
    EXPECT_EQ(RvSim_callCount("Rv_setStatusEx"), before + 1);
    int64_t values[8] = {};
    // Returns how many arguments were recorded, 5 here. The pointer arguments are recorded as
    // their integer values.
    ASSERT_EQ(RvSim_lastArguments("Rv_setStatusEx", values, 8), 5);
    const std::vector<int64_t> expected{reinterpret_cast<intptr_t>(grabber), RV_STATUS_UNBLOCK, 2,
                                        0, reinterpret_cast<intptr_t>(ring.head())};
    EXPECT_EQ(std::vector<int64_t>(values, values + 5), expected);

    char text[512];
    unsigned int length = 4;
    // A length of 4 is too small for the path. The call reports RV_ERR_NOT_ENOUGH_MEMORY and sets
    // length to the size needed including the terminator, so the second call, given that length,
    // succeeds.
    EXPECT_EQ(RvSim_lastText("Rv_InitEx", text, &length), RV_ERR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(length, root_.path("applet0.bsx").size() + 1);
    EXPECT_EQ(RvSim_lastText("Rv_InitEx", text, &length), RV_OK);
    EXPECT_EQ(std::string(text), root_.path("applet0.bsx"));
    // Rv_setStatusEx took no text, so there is no text on record for it.
    EXPECT_EQ(RvSim_lastText("Rv_setStatusEx", text, &length), RV_ERR_NOT_AVAILABLE);
}

TEST_F(FaultInjectionTest, TriggerModeCanBeChosenPerChannelAndForLaterApplets) {
    // The default mode applies to applets loaded after it is set and overrides the applet's own
    // "freeRun". It is reset straight after the load so later loads keep their applet's mode.
    RvSim_setDefaultTriggerMode(RVSIM_SOFTWARE_TRIGGER);
    RvGrabber* grabber = load(applet(64, 4, "Gray8", "freeRun", 30));
    RvSim_setDefaultTriggerMode(RVSIM_APPLET_DEFAULT);
    int32_t mode = -1;
    // Parameter 5000 reads back the channel's trigger mode.
    EXPECT_EQ(Rv_getParameterWithType(grabber, 5000, &mode, 0, RV_PARAM_INT), RV_OK);
    EXPECT_EQ(mode, RVSIM_SOFTWARE_TRIGGER);

    // Setting APPLET_DEFAULT for one channel restores the applet's own free-run mode.
    EXPECT_EQ(RvSim_setTriggerMode(0, 0, RVSIM_APPLET_DEFAULT), RV_OK);
    EXPECT_EQ(Rv_getParameterWithType(grabber, 5000, &mode, 0, RV_PARAM_INT), RV_OK);
    EXPECT_EQ(mode, RVSIM_FREE_RUN);
    BufferRing ring(grabber, 2, 256);
    ASSERT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_OK);
    // While the channel runs free, a software trigger is refused. After switching the running
    // channel to software trigger, the trigger is accepted.
    EXPECT_EQ(RvSim_trigger(0, 0, 1), RV_ERR_NOT_AVAILABLE);
    EXPECT_EQ(RvSim_setTriggerMode(0, 0, RVSIM_SOFTWARE_TRIGGER), RV_OK);
    EXPECT_EQ(RvSim_trigger(0, 0, 1), RV_OK);
    EXPECT_EQ(Rv_stopAcquireEx(grabber, 0, ring.head(), 0), RV_OK);

    // Mode value 2 is refused as an invalid value. Channel 1 is refused as an invalid parameter,
    // and board 3 as an invalid board.
    EXPECT_EQ(RvSim_setTriggerMode(0, 0, 2), RV_ERR_INVALID_VALUE);
    EXPECT_EQ(RvSim_setTriggerMode(0, 1, RVSIM_FREE_RUN), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(RvSim_trigger(3, 0, 1), RV_ERR_INVALID_BOARD);
}

// A parameter read fails for one id, one port and one value passed in (or any), with a chosen
// status and a chosen value written out; other reads go on as before.
TEST_F(FaultInjectionTest, ParameterReadFailsForOneIdPortAndInput) {
    RvGrabber* grabber = load(R"({"processes": [{"dmas": [{"width": 64, "height": 8},
                                                           {"width": 32, "height": 8}]}]})");
    ASSERT_EQ(RvSim_failParameterRead(RV_DMA_PORT, 0, 0, 1, RV_ERR_INVALID_PARAMETER, -5), RV_OK);
    // A failure can be armed with status RV_OK: the read then succeeds but writes out the chosen
    // value, -1 here.
    ASSERT_EQ(RvSim_failParameterRead(RV_NR_OF_PROCESSES, 0, 0, -1, RV_OK, -1), RV_OK);
    ASSERT_EQ(RvSim_failParameterRead(RV_XOFFSET, 1, 1, 0, RV_ERR_INVALID_VALUE, 77), RV_OK);
    ASSERT_EQ(RvSim_failParameterRead(5002, 0, 1, 0, RV_ERR_NOT_AVAILABLE, -3), RV_OK);
    struct Case {
        const char* what;
        int id;
        unsigned int port;
        int32_t in;
        int type;  // 0: Rv_getParameter
        int status;
        int64_t value;
    } cases[] = {
        {"failing dma id", RV_DMA_PORT, 0, 1, 0, RV_ERR_INVALID_PARAMETER, -5},
        {"other input", RV_DMA_PORT, 0, 0, 0, RV_OK, 0},
        {"status 0, value -1", RV_NR_OF_PROCESSES, 0, -1, RV_PARAM_INT, RV_OK, -1},
        {"any input", RV_XOFFSET, 1, 12345, 0, RV_ERR_INVALID_VALUE, 77},
        {"typed read of it", RV_XOFFSET, 1, 0, RV_PARAM_UINT, RV_ERR_INVALID_VALUE, 77},
        {"other port", RV_XOFFSET, 0, 12345, 0, RV_OK, 0},
        {"64-bit read", 5002, 0, 0, RV_PARAM_INT64, RV_ERR_NOT_AVAILABLE, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t value = 0;
        // The 32-bit input goes into the first four bytes of a zeroed 64-bit buffer, so the same
        // buffer serves both 32-bit and 64-bit reads.
        std::memcpy(&value, &c.in, sizeof c.in);
        const int status = c.type == 0
                               ? Rv_getParameter(grabber, c.id, &value, c.port)
                               : Rv_getParameterWithType(grabber, c.id, &value, c.port, c.type);
        EXPECT_EQ(status, c.status);
        // Only a 64-bit read is compared in full. The other reads are compared on their first 32
        // bits.
        if (c.type == RV_PARAM_INT64) {
            EXPECT_EQ(value, c.value);
        } else {
            int32_t low = 0;
            std::memcpy(&low, &value, sizeof low);
            EXPECT_EQ(low, c.value);
        }
        // The last error is checked only for failing reads, since a successful read is not
        // required to set it.
        if (c.status != RV_OK) {
            EXPECT_EQ(Rv_getLastErrorNumber(grabber), c.status);
        }
    }
    // After clearing, the same input that used to fail comes back as a successful read of 1.
    RvSim_clearInjections();
    int32_t id = 1;
    EXPECT_EQ(Rv_getParameter(grabber, RV_DMA_PORT, &id, 0), RV_OK);
    EXPECT_EQ(id, 1);
}

}  // namespace
}  // namespace vaxo::test
