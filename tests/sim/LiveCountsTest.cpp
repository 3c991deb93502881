#include "tests/sim/SimFixture.h"

namespace vaxo::test {
namespace {

using LiveCountsTest = SimFixture;

RvSimLiveCounts liveCounts() {
    RvSimLiveCounts counts{};
    EXPECT_EQ(RvSim_getLiveCounts(&counts), RV_OK);
    return counts;
}

// Grabbers, heads and acquisition threads are counted while they exist.
TEST_F(LiveCountsTest, CountsFollowLoadsHeadsAndAcquisitions) {
    EXPECT_EQ(RvSim_getLiveCounts(nullptr), RV_ERR_INVALID_PARAMETER);
    // Reclaimed objects are counted for the process, also by earlier cases.
    const RvSimLiveCounts before = liveCounts();
    EXPECT_EQ(before.grabbers, 0u);
    const std::string path = writeFile("a.bsx", applet(64, 4, "Gray8"));
    RvGrabber* grabber = Rv_InitEx(path.c_str(), 0, 0);
    ASSERT_NE(grabber, nullptr);
    EXPECT_EQ(liveCounts().grabbers, 1u);
    {
        BufferRing ring(grabber, 2, 256);
        EXPECT_EQ(liveCounts().memoryHeads, 1u);
        ASSERT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_OK);
        EXPECT_EQ(liveCounts().acquisitionThreads, 1u);
        ASSERT_EQ(Rv_stopAcquireEx(grabber, 0, ring.head(), 0), RV_OK);
        EXPECT_EQ(liveCounts().acquisitionThreads, 0u);
    }
    EXPECT_EQ(liveCounts().memoryHeads, 0u);
    EXPECT_EQ(Rv_FreeGrabber(grabber), RV_OK);
    const RvSimLiveCounts after = liveCounts();
    EXPECT_EQ(after.grabbers, 0u);
    EXPECT_EQ(after.reclaimedGrabbers, before.reclaimedGrabbers);
}

// What a client leaves behind is reclaimed by the outermost Rv_FreeLibraries, and counted; an
// inner one reclaims nothing.
TEST_F(LiveCountsTest, OutermostReleaseCountsWhatItReclaimed) {
    const std::string path = writeFile("a.bsx", applet(64, 4, "Gray8"));
    RvGrabber* grabber = Rv_InitEx(path.c_str(), 0, 0);
    ASSERT_NE(grabber, nullptr);
    ASSERT_NE(Rv_AllocMemHead(grabber, 256, 1), nullptr);
    ASSERT_NE(Rv_AllocMemHead(grabber, 256, 1), nullptr);

    Rv_InitLibraries(nullptr);
    Rv_FreeLibraries();
    RvSimLiveCounts counts = liveCounts();
    EXPECT_EQ(counts.grabbers, 1u);
    EXPECT_EQ(counts.reclaimedGrabbers, 0u);

    Rv_FreeLibraries();  // the fixture's own initialisation: the outermost release
    counts = liveCounts();
    EXPECT_EQ(counts.grabbers, 0u);
    EXPECT_EQ(counts.memoryHeads, 0u);
    EXPECT_EQ(counts.reclaimedGrabbers, 1u);
    EXPECT_EQ(counts.reclaimedMemoryHeads, 2u);
    EXPECT_EQ(Rv_FreeGrabber(grabber), RV_ERR_INVALID_HANDLE);
}

}  // namespace
}  // namespace vaxo::test
