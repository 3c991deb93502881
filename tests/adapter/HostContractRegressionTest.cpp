// Promises to the host that a plausible slip in the adapter would break unnoticed by the broader
// suites: offsets written by name reach the next run's ring, a fetch after a restart needs no
// new description, one thread's description does not bind another, a refused image goes back
// to the library, and a hand-back refused after the stop leaves the queued images deliverable.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <thread>

#include "tests/adapter/HostContractRig.h"

namespace {

using vaxo::test::HostContractRig;

class HostContract : public HostContractRig {};

// An offset written through the generic access by name between two runs: the next start makes
// the ring anew, and its images are described and delivered with the new window.
struct OffsetCase {
    const char* key;
    const char* value;
    std::uint32_t xOffset;
    std::uint32_t yOffset;
};

void PrintTo(const OffsetCase& c, std::ostream* out) { *out << c.key << "=" << c.value; }

class OffsetWrittenByName : public HostContractRig,
                            public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(OffsetWrittenByName, NextRunDescribesAndDeliversIt) {
    const OffsetCase& c = GetParam();
    const std::uint64_t handle = open(kGray);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGray, 1));
    csAIK_ImageAttributes before = cycle(handle, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(before.xOffset, 0u);
    EXPECT_EQ(before.yOffset, 0u);
    ASSERT_NO_FATAL_FAILURE(stop(handle));

    ASSERT_NO_FATAL_FAILURE(writeByName(handle, c.key, c.value));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGray, 1));
    ASSERT_NO_FATAL_FAILURE(wait(handle));
    csAIK_ImageAttributes after{};
    ASSERT_NO_FATAL_FAILURE(describe(handle, after));
    EXPECT_EQ(after.width, 64u);
    EXPECT_EQ(after.height, 48u);
    EXPECT_EQ(after.xOffset, c.xOffset);
    EXPECT_EQ(after.yOffset, c.yOffset);
    // The pattern of the window the library now has, whatever the attributes said.
    after.xOffset = c.xOffset;
    after.yOffset = c.yOffset;
    ASSERT_NO_FATAL_FAILURE(deliver(handle, after, 1));
}

INSTANTIATE_TEST_SUITE_P(Offsets, OffsetWrittenByName,
                         ::testing::Values(OffsetCase{"XOffset", "40", 40, 0},
                                           OffsetCase{"YOffset", "24", 0, 24}),
                         [](const auto& info) { return std::string(info.param.key); });

// A full cycle, a restart, then WaitForIntegration and GetImage without a new
// GetImageAttributes: the description was used up by the GetImage it was for, so the image of the
// new run is delivered, not refused as gone.
TEST_F(HostContract, FetchAfterARestartNeedsNoNewDescription) {
    const std::uint64_t handle = open(kGray);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGray, 1));
    const csAIK_ImageAttributes attributes = cycle(handle, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(stop(handle));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGray, 1));
    ASSERT_NO_FATAL_FAILURE(wait(handle));
    ASSERT_NO_FATAL_FAILURE(deliver(handle, attributes, 1));
}

// One host thread describes an image, the channel restarts, and another thread runs a full
// cycle: the first thread's stale description is its own and does not refuse the other's image.
TEST_F(HostContract, AnotherThreadsStaleDescriptionDoesNotRefuse) {
    const std::uint64_t handle = open(kGray);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGray, 1));
    ASSERT_NO_FATAL_FAILURE(wait(handle));
    csAIK_ImageAttributes described{};
    ASSERT_NO_FATAL_FAILURE(describe(handle, described));
    ASSERT_NO_FATAL_FAILURE(stop(handle));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGray, 1));

    // The thread of this case stays alive meanwhile, so the other cannot share its id.
    std::thread([&] { cycle(handle, 1); }).join();
}

// An image whose format has no host code is refused, and its buffer goes back to the library
// all the same: the library counts the hand-back.
TEST_F(HostContract, ImageRefusedForItsFormatIsHandedBack) {
    const std::uint64_t handle = open(kRgb30);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kRgb30, 1));
    ASSERT_NO_FATAL_FAILURE(wait(handle));
    csAIK_ImageAttributes attributes{};
    ASSERT_NO_FATAL_FAILURE(describe(handle, attributes));
    ASSERT_EQ(attributes.pixelFormat, -1);
    // No host size for it: the memory is the guard page itself, so any write faults.
    const auto memory = memoryFor(attributes);
    std::uint32_t result = 0;
    EXPECT_EQ(host->GetImage(errstr, handle, memory->data(), &result), 1);
    EXPECT_EQ(result, kFailed);
    EXPECT_STREQ(errstr,
                 "The image's pixel format (RV_FORMAT 5) has no host format code; it cannot be "
                 "delivered.");
    const RvSimCounters counts = counters(kRgb30);
    EXPECT_EQ(counts.framesDelivered, 1u);
    EXPECT_EQ(counts.buffersHandedBack, 1u) << "the refused image's buffer stays with the host";
}

// Images queued at the stop while the library refuses every hand-back: after the stop the
// library takes its buffers back by itself, so a refused hand-back is no stuck buffer, and every
// queued image is still delivered; the next start runs normally.
TEST_F(HostContract, HandBackRefusedAfterTheStopLeavesQueuedImagesDeliverable) {
    const std::uint64_t handle = open(kGray);
    ASSERT_NO_FATAL_FAILURE(setUp(handle, 64, 48));
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGray, 3));
    ASSERT_EQ(control<decltype(&RvSim_injectFailure)>("RvSim_injectFailure")(
                  "Rv_setStatusEx", RV_ERR_NOT_AVAILABLE, 1),
              0);
    ASSERT_NO_FATAL_FAILURE(stop(handle));
    const std::int64_t refusedBefore =
        control<decltype(&RvSim_callCount)>("RvSim_callCount")("Rv_setStatusEx");
    for (std::uint64_t picture = 1; picture <= 3; ++picture) {
        SCOPED_TRACE("picture " + std::to_string(picture));
        csAIK_ImageAttributes attributes{};
        ASSERT_NO_FATAL_FAILURE(describe(handle, attributes));
        ASSERT_NO_FATAL_FAILURE(deliver(handle, attributes, picture));
    }
    EXPECT_EQ(control<decltype(&RvSim_callCount)>("RvSim_callCount")("Rv_setStatusEx"),
              refusedBefore + 3)
        << "every delivered image was offered back";

    control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
    ASSERT_NO_FATAL_FAILURE(start(handle));
    ASSERT_NO_FATAL_FAILURE(frames(kGray, 1));
    cycle(handle, 1);
}

}  // namespace
