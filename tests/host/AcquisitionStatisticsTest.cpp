#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/AcquisitionStatistics.h"

namespace vaxo::test {
namespace {

// Time stamps in ticks of 1000 per second, so an interval of 10 ticks is 10 ms.
constexpr double kTicksPerSecond = 1000.0;

struct StatisticsCase {
    const char* name;
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> images;
    std::uint64_t reported;
    std::optional<double> periodTicks;
    std::uint64_t dropped;
    std::uint64_t outOfOrder;
    std::optional<std::uint64_t> missing;
    std::optional<double> minMs, medianMs, maxMs;
};

const StatisticsCase kCases[] = {
    {"every picture in time", {{1, 0}, {2, 10}, {3, 20}, {4, 30}}, 0, 10.0, 0, 0, 0, 10, 10, 10},
    // Pictures 1, 2, 5 and 6 never reached the host; the library delivered them in time.
    {"adapter drops", {{3, 20}, {4, 30}, {7, 60}}, 0, 10.0, 4, 0, 0, 10, 20, 30},
    // Two periods passed without a picture: the library lost them; its report stands apart.
    {"library losses", {{1, 0}, {2, 10}, {3, 40}}, 5, 10.0, 0, 0, 2, 10, 20, 30},
    {"no frame period",
     {{1, 0}, {2, 10}, {3, 40}},
     0,
     std::nullopt,
     0,
     0,
     std::nullopt,
     10,
     20,
     30},
    // An image whose attributes were refused carries no time stamp: no interval around it.
    {"unstamped image",
     {{1, 0}, {2, std::nullopt}, {3, 20}},
     0,
     10.0,
     0,
     0,
     std::nullopt,
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"out of order", {{1, 0}, {3, 20}, {2, 30}}, 0, 10.0, 1, 1, 0, 10, 15, 20},
};

void expectMs(const std::optional<double>& seconds, const std::optional<double>& expectedMs) {
    ASSERT_EQ(seconds.has_value(), expectedMs.has_value());
    if (seconds) {
        EXPECT_NEAR(*seconds * 1000.0, *expectedMs, 1e-9);
    }
}

TEST(AcquisitionStatisticsTest, LossesByCauseAndIntervals) {
    for (const StatisticsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        AcquisitionStatistics statistics;
        for (const auto& [picture, timestamp] : c.images)
            statistics.addImage(picture, timestamp, 6);
        statistics.addReportedLoss(c.reported);
        AcquisitionSummary summary;
        statistics.summarize(summary, 2.0, kTicksPerSecond, c.periodTicks);

        EXPECT_EQ(summary.frames, c.images.size());
        EXPECT_EQ(summary.bytes, 6 * c.images.size());
        EXPECT_DOUBLE_EQ(summary.bytesPerSecond(), 3.0 * c.images.size());
        EXPECT_EQ(summary.firstPicture, c.images.front().first);
        EXPECT_EQ(summary.lastPicture, c.images.back().first);
        EXPECT_EQ(summary.droppedByAdapter, c.dropped);
        EXPECT_EQ(statistics.droppedByAdapter(), c.dropped);
        EXPECT_EQ(summary.picturesOutOfOrder, c.outOfOrder);
        EXPECT_EQ(summary.lostReportedByLibrary, c.reported);
        EXPECT_EQ(summary.missingFromTimestamps, c.missing);
        expectMs(summary.intervalMinSeconds, c.minMs);
        expectMs(summary.intervalMedianSeconds, c.medianMs);
        expectMs(summary.intervalMaxSeconds, c.maxMs);
    }
}

TEST(AcquisitionStatisticsTest, SummaryJsonKeepsTheCausesApart) {
    AcquisitionStatistics statistics;
    statistics.addImage(2, 0, 1);
    statistics.addImage(3, 30, 1);
    statistics.addReportedLoss(4);
    AcquisitionSummary summary;
    statistics.summarize(summary, 1.0, kTicksPerSecond, 10.0);
    const nlohmann::json json = summary.toJson();
    EXPECT_EQ(json["losses"]["droppedByAdapter"], 1);
    EXPECT_EQ(json["losses"]["lostReportedByLibrary"], 4);
    EXPECT_EQ(json["losses"]["missingFromTimestamps"], 2);
    EXPECT_NEAR(json["timestamps"]["framePeriodMs"].get<double>(), 10.0, 1e-9);
    EXPECT_NEAR(json["timestamps"]["intervalMedianMs"].get<double>(), 30.0, 1e-9);

    summary.pictureNumbersFromPattern = false;
    EXPECT_TRUE(summary.toJson()["losses"]["droppedByAdapter"].is_null());
}

}  // namespace
}  // namespace vaxo::test
