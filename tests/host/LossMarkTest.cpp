// The report's loss plot: loss events one pixel column cannot tell apart share one mark, whose
// count is the sum of theirs, so that the marks of a cause still add up to its summary figure.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "host/AcquisitionReport.h"
#include "host/AcquisitionStatistics.h"

namespace {

constexpr double kTicksPerSecond = 1000.0;  // a tick is a millisecond
constexpr double kPeriodTicks = 10.0;
constexpr double kSeconds = 3.6;

struct Mark {
    double seconds;
    std::uint64_t count;
};

// Every mark of one CSS class in the losses plot of a page.
std::vector<Mark> marksOf(const std::string& page, const std::string& cssClass) {
    const std::size_t plot = page.find("<svg id=\"losses\"");
    const std::string losses = plot == std::string::npos
                                   ? std::string()
                                   : page.substr(plot, page.find("</svg>", plot) - plot);
    const std::regex pattern("<rect class=\"" + cssClass +
                             "\" data-seconds=\"([0-9.]+)\" data-count=\"([0-9]+)\"");
    std::vector<Mark> marks;
    for (auto it = std::sregex_iterator(losses.begin(), losses.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        marks.push_back({std::stod((*it)[1]), std::stoull((*it)[2])});
    }
    return marks;
}

// A free run at 10 ms over 3.6 s (a pixel column spans some 4 ms) with two events of each cause
// 0.1 ms apart: the adapter drops 1 and then 2 pictures, the time stamps miss 2 and then 1
// frame, the library reports 3 and then 4 lost frames.
struct CloseLosses {
    AcquisitionSummary summary;
    AcquisitionSeries series;

    CloseLosses() {
        AcquisitionStatistics statistics;
        std::uint64_t picture = 0;
        std::uint64_t stamp = 0;
        const auto regular = [&](std::uint64_t until) {
            while (picture < until) {
                statistics.addImage(++picture, stamp, 100, stamp / kTicksPerSecond + 0.002);
                stamp += 10;
            }
        };
        const auto at = [&](std::uint64_t number, std::uint64_t ticks, double arrival) {
            picture = number;
            stamp = ticks;
            statistics.addImage(picture, stamp, 100, arrival);
            stamp += 10;
        };
        regular(100);           // stamps 0 to 990
        at(102, 1010, 1.0100);  // picture 101 dropped, its period kept
        at(105, 1040, 1.0101);  // pictures 103 and 104 dropped
        regular(200);           // stamps up to 1990
        at(201, 2020, 2.0300);  // two periods without a frame
        at(202, 2040, 2.0301);  // one more
        regular(340);
        statistics.addReportedLoss(3, 2.5000);
        statistics.addReportedLoss(4, 2.5001);
        statistics.summarize(summary, kSeconds, kTicksPerSecond, kPeriodTicks);
        series = statistics.series(kSeconds, kTicksPerSecond, kPeriodTicks, true);
    }
};

TEST(LossMarks, EventsWithinOnePixelColumnShareOneMarkWithTheirCountsAdded) {
    const CloseLosses run;
    ASSERT_EQ(run.series.droppedByAdapter.size(), 2u);
    ASSERT_EQ(run.series.missingFromTimestamps.size(), 2u);
    ASSERT_EQ(run.series.reportedByLibrary.size(), 2u);
    ASSERT_TRUE(run.summary.missingFromTimestamps.has_value());
    const std::string page = AcquisitionReport().html(run.summary, run.series);

    const struct {
        const char* cssClass;
        std::uint64_t summaryFigure;
        std::uint64_t sum;
        double seconds;
    } lanes[] = {
        {"loss-adapter", run.summary.droppedByAdapter, 3, 1.0100},
        {"loss-timestamps", *run.summary.missingFromTimestamps, 3, 2.0300},
        {"loss-library", run.summary.lostReportedByLibrary, 7, 2.5000},
    };
    for (const auto& lane : lanes) {
        SCOPED_TRACE(lane.cssClass);
        const std::vector<Mark> marks = marksOf(page, lane.cssClass);
        ASSERT_EQ(marks.size(), 1u) << "two events 0.1 ms apart in one pixel column";
        EXPECT_EQ(marks[0].count, lane.sum);
        EXPECT_EQ(marks[0].count, lane.summaryFigure);
        EXPECT_NEAR(marks[0].seconds, lane.seconds, 5e-4);
    }
}

}  // namespace
