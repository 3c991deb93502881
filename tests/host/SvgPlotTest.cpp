#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/SvgPlot.h"

namespace vaxo::test {
namespace {

// The points of the plot's polyline. Read without std::regex, whose recursion in libstdc++ runs
// out of a Windows thread's stack on a list this long.
std::vector<SvgPlot::Point> pointsOf(const std::string& svg) {
    const std::string start = "<polyline class=\"line\" points=\"";
    const std::size_t from = svg.find(start);
    if (from == std::string::npos) return {};
    const std::size_t begin = from + start.size();
    std::istringstream list(svg.substr(begin, svg.find('"', begin) - begin));
    std::vector<SvgPlot::Point> points;
    SvgPlot::Point point;
    char comma = 0;
    while (list >> point.x >> comma >> point.y) {
        EXPECT_EQ(comma, ',');
        points.push_back(point);
    }
    EXPECT_TRUE(list.eof()) << "not a list of points";
    return points;
}

// A long series is thinned to what the pixels can show, and keeps its spikes both ways.
TEST(SvgPlotTest, ThinnedLinesKeepEverySpike) {
    std::vector<SvgPlot::Point> series;
    for (int i = 0; i < 100000; ++i) {
        const double y = i == 31337 ? 90.0 : i == 77777 ? 1.0 : 10.0 + (i % 3);
        series.push_back({i / 1000.0, y});
    }
    SvgPlot plot("p", 100.0, "s", 100.0, "ms");
    plot.polyline(series, "line");
    const std::vector<SvgPlot::Point> drawn = pointsOf(plot.svg());
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(drawn.size(), 2u * SvgPlot::kWidth);
    double top = 1e9;
    double bottom = -1e9;
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_GE(drawn[i].x, drawn[i - 1].x) << i;
    }
    for (const SvgPlot::Point& point : drawn) {
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    // Pixel rows grow downwards: the spike of 90 is the topmost point, the dip of 1 the lowest.
    SvgPlot reference("r", 100.0, "s", 100.0, "ms");
    reference.polyline({{0, 90.0}, {1, 1.0}}, "line");
    const std::vector<SvgPlot::Point> ends = pointsOf(reference.svg());
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_DOUBLE_EQ(top, ends[0].y);
    EXPECT_DOUBLE_EQ(bottom, ends[1].y);

    // A short series is drawn point by point.
    SvgPlot few("f", 100.0, "s", 100.0, "ms");
    few.polyline({series.begin(), series.begin() + 50}, "line");
    EXPECT_EQ(pointsOf(few.svg()).size(), 50u);
}

}  // namespace
}  // namespace vaxo::test
