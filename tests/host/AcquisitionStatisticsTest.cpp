/*
 * Checks AcquisitionStatistics against hand-made runs. Images go in with a picture number, an
 * optional tick stamp, a byte count and an arrival time, and library loss reports go in with their
 * own time. summarize then fills an AcquisitionSummary, and series builds time-placed events for
 * plots. Losses stay apart by cause: gaps in picture numbers, the library's reports, and frame
 * periods with no stamp. One table drives the loss and interval figures, and further tests check
 * the JSON form, where each loss is placed in time, and where the series clock starts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/AcquisitionStatistics.h"

namespace vaxo::test {
namespace {

// Time stamps in ticks of 1000 per second, so an interval of 10 ticks is 10 ms.
constexpr double kTicksPerSecond = 1000.0;

// One scenario with its expected figures; each image pairs a picture number with its stamp, or
// nullopt for an unstamped image.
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

// Drops count from picture 1, so pictures before the first received are drops too. A median of two
// intervals is their mean: 10 and 30 give 20, 20 and 10 give 15. In "library losses" the 30-tick
// gap after picture 2 holds two missing periods, while the reported 5 stays a separate figure.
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

// The summary holds seconds and the table milliseconds. A figure must be absent exactly when the
// table expects none.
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
            statistics.addImage(picture, timestamp, 6, 0.5);
        statistics.addReportedLoss(c.reported, 1.0);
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
    // Picture 1 is missing before 2, one drop. The 30-tick interval from 2 to 3 spans three
    // periods for one number step, so 2 frames are missing from the stamps.
    statistics.addImage(2, 0, 1, 0.1);
    statistics.addImage(3, 30, 1, 0.2);
    statistics.addReportedLoss(4, 0.3);
    AcquisitionSummary summary;
    statistics.summarize(summary, 1.0, kTicksPerSecond, 10.0);
    const nlohmann::json json = summary.toJson();
    EXPECT_EQ(json["losses"]["droppedByAdapter"], 1);
    EXPECT_EQ(json["losses"]["lostReportedByLibrary"], 4);
    EXPECT_EQ(json["losses"]["missingFromTimestamps"], 2);
    EXPECT_NEAR(json["timestamps"]["framePeriodMs"].get<double>(), 10.0, 1e-9);
    EXPECT_NEAR(json["timestamps"]["intervalMedianMs"].get<double>(), 30.0, 1e-9);

    // Without pattern numbers the drop count becomes null rather than 0.
    summary.pictureNumbersFromPattern = false;
    EXPECT_TRUE(summary.toJson()["losses"]["droppedByAdapter"].is_null());
}

// The same figures over time: each loss event where the host learnt of it, adding up to the
// summary's totals; the intervals on the run's clock from the first stamped image.
TEST(AcquisitionStatisticsTest, SeriesPlaceEveryLossWhenTheHostLearntOfIt) {
    AcquisitionStatistics statistics;
    statistics.addImage(1, 0, 1, 0.1);
    statistics.addImage(2, 10, 1, 0.2);
    statistics.addImage(5, 40, 1, 0.3);  // 3 and 4 dropped by the adapter, delivered in time
    statistics.addImage(6, 80, 1, 1.2);  // three periods without a frame
    statistics.addReportedLoss(3, 1.25);
    statistics.addImage(7, std::nullopt, 1, 1.3);
    statistics.addImage(8, 100, 1, 2.5);
    AcquisitionSummary summary;
    statistics.summarize(summary, 2.6, kTicksPerSecond, 10.0);
    const AcquisitionSeries series = statistics.series(2.6, kTicksPerSecond, 10.0, true);

    using Loss = std::pair<double, std::uint64_t>;
    const auto losses = [](const std::vector<AcquisitionSeries::Loss>& events) {
        std::vector<Loss> pairs;
        for (const auto& event : events) pairs.emplace_back(event.seconds, event.count);
        return pairs;
    };
    // Each loss is placed at the arrival of the image that revealed it: the drop of 3 and 4 at
    // picture 5's 0.3 s, and the 3 periods missing before picture 6 at its 1.2 s.
    EXPECT_EQ(losses(series.droppedByAdapter), (std::vector<Loss>{{0.3, 2}}));
    EXPECT_EQ(losses(series.reportedByLibrary), (std::vector<Loss>{{1.25, 3}}));
    EXPECT_EQ(losses(series.missingFromTimestamps), (std::vector<Loss>{{1.2, 3}}));
    EXPECT_EQ(summary.droppedByAdapter, 2u);
    EXPECT_EQ(summary.lostReportedByLibrary, 3u);
    EXPECT_EQ(summary.missingFromTimestamps, 3u);

    // Picture 7 has no stamp, so no interval touches it, which leaves 1 to 2, 2 to 5 and 5 to 6.
    // Each is placed at the first stamped image's arrival plus its later stamp in seconds: 0.1 +
    // 0.010 = 0.11 for the first.
    ASSERT_EQ(series.intervals.size(), summary.stampedIntervals);
    const double expected[][2] = {{0.11, 0.010}, {0.14, 0.030}, {0.18, 0.040}};
    for (std::size_t i = 0; i < series.intervals.size(); ++i) {
        EXPECT_NEAR(series.intervals[i].seconds, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(series.intervals[i].interval, expected[i][1], 1e-12) << i;
    }
    // Arrivals 0.1, 0.2 and 0.3 fall in second 0, 1.2 and 1.3 in second 1, and 2.5 in second 2.
    EXPECT_EQ(series.imagesPerSecond, (std::vector<std::uint64_t>{3, 2, 1}));
    ASSERT_TRUE(series.framePeriodSeconds.has_value());
    EXPECT_DOUBLE_EQ(*series.framePeriodSeconds, 0.010);

    // Without the test pattern's numbers the adapter's drops are not known.
    EXPECT_TRUE(statistics.series(2.6, kTicksPerSecond, 10.0, false).droppedByAdapter.empty());
}

TEST(AcquisitionStatisticsTest, SeriesStartTheClockAtTheFirstStampedImage) {
    AcquisitionStatistics statistics;
    statistics.addImage(1, std::nullopt, 1, 0.1);
    statistics.addImage(2, 5000, 1, 0.5);
    statistics.addImage(3, 5020, 1, 0.6);
    statistics.addImage(4, 5010, 1, 0.7);  // a stamp that went back: no interval
    statistics.addImage(5, 5030, 1, 0.8);
    // Picture 1 has no stamp, so the clock starts at picture 2's arrival, 0.5 s, with stamp 5000.
    const AcquisitionSeries series = statistics.series(0.9, kTicksPerSecond, std::nullopt, true);
    ASSERT_EQ(series.intervals.size(), 2u);
    // Picture 3 at 5020 is placed at 0.52 s. Picture 4's step back gives no interval, but picture
    // 5 is measured from 4's stamp 5010: 20 ticks, placed at 0.53 s.
    EXPECT_NEAR(series.intervals[0].seconds, 0.52, 1e-12);
    EXPECT_NEAR(series.intervals[1].seconds, 0.53, 1e-12);
    EXPECT_NEAR(series.intervals[1].interval, 0.020, 1e-12);
    // No frame period was passed, so no stamp losses are placed.
    EXPECT_TRUE(series.missingFromTimestamps.empty());
    // All five arrivals, 0.1 to 0.8 s, fall in the first second of the 0.9 s run.
    EXPECT_EQ(series.imagesPerSecond, (std::vector<std::uint64_t>{5}));
}

}  // namespace
}  // namespace vaxo::test
