/*
 * Builds an SVG chart as text. Drawing calls append elements to elements_ in pixel coordinates, in
 * the order they are made. svg() then writes the root element, the axes from writeAxes, and those
 * elements last. pixelX and pixelY map data values from 0 to the maximum onto the plot area and
 * clamp anything outside it. The lanes share the plot height evenly through laneHeight. Every
 * class name and text passes through HtmlText::escape before it reaches the markup.
 */
#include "host/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

#include "host/HtmlText.h"

namespace {

// Room for the lane names; numeric plots keep the same left edge, so that the time axes of the
// plots on one page line up.
constexpr double kLeft = 180.0;
constexpr double kRight = 110.0;  // room for a horizontal line's label
// The margins above and below the plot area; the bottom one holds the x tick labels and the x-axis
// label.
constexpr double kTop = 12.0;
constexpr double kBottom = 44.0;
// tickStep aims at about this many intervals along each axis.
constexpr double kTargetTicks = 6.0;
// Lane marks are this many pixels wide and are centred on their x.
constexpr double kMarkWidth = 3.0;

// A tick step of 1, 2 or 5 times a power of ten that gives about kTargetTicks ticks.
double tickStep(double maximum) {
    // Example: maximum 37 gives rough 6.17 and power 1; 1 and 2 fall short and 5 fits, so ticks
    // run 0, 5, ..., 35.
    const double rough = maximum / kTargetTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) return factor * power;
    }
    // Reached when rough lies between 5 and 10 times the power, e.g. rough 8 gives a step of 10.
    return 10.0 * power;
}

// A coordinate with one decimal, enough for a screen and short in the page.
std::string coordinate(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value;
    return text.str();
}

std::string tickLabel(double value) {
    std::ostringstream text;
    // Six significant digits in default notation, so 0.5 prints as 0.5 and 100 as 100, with no
    // trailing zeros.
    text << std::setprecision(6) << value;
    return text.str();
}

// Zero, negative, NaN and infinite maxima all become 1, so xMax_ and yMax_ are always positive and
// finite divisors.
double positiveOrOne(double value) { return value > 0 && std::isfinite(value) ? value : 1.0; }

}  // namespace

SvgPlot::SvgPlot(std::string id, double xMax, std::string xLabel, double yMax, std::string yLabel)
    : id_(std::move(id)),
      xMax_(positiveOrOne(xMax)),
      xLabel_(std::move(xLabel)),
      yMax_(positiveOrOne(yMax)),
      yLabel_(std::move(yLabel)) {}

void SvgPlot::useLanes(std::vector<std::string> names) { lanes_ = std::move(names); }

double SvgPlot::plotLeft() const { return kLeft; }

// 900 - 180 - 110 gives a plot area 610 pixels wide.
double SvgPlot::plotWidth() const { return kWidth - plotLeft() - kRight; }

// With xMax 61 over 610 pixels, each pixel covers 0.1 of x.
double SvgPlot::xPerPixel() const { return xMax_ / plotWidth(); }

double SvgPlot::pixelX(double x) const {
    // Values outside 0 to xMax_ stick to the edges; x = xMax_/2 maps to 180 + 305 = 485.
    return plotLeft() + std::clamp(x / xMax_, 0.0, 1.0) * plotWidth();
}

double SvgPlot::pixelY(double y) const {
    const double height = kHeight - kTop - kBottom;
    // SVG y grows downward, so the value is measured up from the bottom: the height is 240 - 12 -
    // 44 = 184, and yMax_/2 lands at 12 + 184 - 92 = 104.
    return kTop + height - std::clamp(y / yMax_, 0.0, 1.0) * height;
}

double SvgPlot::laneHeight() const {
    // At least one lane is counted, so an empty lane list does not divide by zero; with 4 lanes
    // each is 46 pixels tall.
    return (kHeight - kTop - kBottom) /
           static_cast<double>(std::max<std::size_t>(lanes_.size(), 1));
}

void SvgPlot::polyline(const std::vector<Point>& points, const std::string& cssClass) {
    if (points.empty()) return;
    std::vector<Point> drawn;
    // At the 610-pixel width, up to 1220 points are drawn as given.
    if (points.size() <= 2 * static_cast<std::size_t>(plotWidth())) {
        drawn = points;
    } else {
        // Per pixel column the lowest and the highest point, in the order they came.
        std::size_t first = 0;
        while (first < points.size()) {
            // Points are grouped by runs of neighbours that round to the same column; a run ends
            // at the first point that falls in another column.
            const long column = std::lround(pixelX(points[first].x));
            std::size_t end = first;
            std::size_t low = first;
            std::size_t high = first;
            while (end < points.size() && std::lround(pixelX(points[end].x)) == column) {
                if (points[end].y < points[low].y) low = end;
                if (points[end].y > points[high].y) high = end;
                ++end;
            }
            // Of the two extremes, the one with the lower index goes first, so input order is
            // kept; a column whose lowest and highest are the same point adds it once.
            drawn.push_back(points[std::min(low, high)]);
            if (low != high) drawn.push_back(points[std::max(low, high)]);
            first = end;
        }
    }
    elements_ << "<polyline class=\"" << HtmlText::escape(cssClass) << "\" points=\"";
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (i > 0) elements_ << ' ';
        elements_ << coordinate(pixelX(drawn[i].x)) << ',' << coordinate(pixelY(drawn[i].y));
    }
    elements_ << "\"/>\n";
}

void SvgPlot::dots(const std::vector<Point>& points, const std::string& cssClass) {
    for (const Point& point : points) {
        elements_ << "<circle class=\"" << HtmlText::escape(cssClass) << "\" cx=\""
                  << coordinate(pixelX(point.x)) << "\" cy=\"" << coordinate(pixelY(point.y))
                  << "\" r=\"2\"/>\n";
    }
}

void SvgPlot::horizontalLine(double y, const std::string& cssClass, const std::string& label) {
    const std::string at = coordinate(pixelY(y));
    elements_ << "<line class=\"" << HtmlText::escape(cssClass) << "\" x1=\""
              << coordinate(plotLeft()) << "\" y1=\"" << at << "\" x2=\""
              << coordinate(plotLeft() + plotWidth()) << "\" y2=\"" << at << "\"/>\n";
    elements_ << "<text class=\"line-label " << HtmlText::escape(cssClass) << "-label\" x=\""
              << coordinate(plotLeft() + plotWidth() + 6) << "\" y=\"" << at
              << "\" dominant-baseline=\"middle\">" << HtmlText::escape(label) << "</text>\n";
}

void SvgPlot::bar(double x0, double x1, double y, const std::string& cssClass,
                  const std::string& tooltip) {
    const double left = pixelX(x0);
    const double top = pixelY(y);
    // The width stops one pixel short of x1, so that neighbouring bars stay apart, but is never
    // below one pixel; the height reaches down to the y = 0 line.
    elements_ << "<rect class=\"" << HtmlText::escape(cssClass) << "\" x=\"" << coordinate(left)
              << "\" y=\"" << coordinate(top) << "\" width=\""
              << coordinate(std::max(pixelX(x1) - left - 1.0, 1.0)) << "\" height=\""
              << coordinate(pixelY(0) - top) << "\"><title>" << HtmlText::escape(tooltip)
              << "</title></rect>\n";
}

void SvgPlot::laneMark(std::size_t lane, double x, double fraction, const std::string& cssClass,
                       const Attributes& attributes, const std::string& tooltip) {
    // Marks stand on the lane's floor; the smallest still shows.
    const double room = laneHeight() * 0.8;
    // With 46-pixel lanes, room is 36.8, and a fraction of 0.1 is raised to 0.2, giving a
    // 7.36-pixel mark.
    const double height = room * std::clamp(fraction, 0.2, 1.0);
    // The floor sits 90% of the way down its lane: lane 1 of 46-pixel lanes has it at 12 + 46 *
    // 1.9 = 99.4.
    const double floor = kTop + laneHeight() * (static_cast<double>(lane) + 0.9);
    elements_ << "<rect class=\"" << HtmlText::escape(cssClass) << "\"";
    // Extra attributes come before x, y, width and height, in the order given.
    for (const auto& [name, value] : attributes) {
        elements_ << ' ' << HtmlText::escape(name) << "=\"" << HtmlText::escape(value) << '"';
    }
    elements_ << " x=\"" << coordinate(pixelX(x) - kMarkWidth / 2) << "\" y=\""
              << coordinate(floor - height) << "\" width=\"" << coordinate(kMarkWidth)
              << "\" height=\"" << coordinate(height) << "\"><title>" << HtmlText::escape(tooltip)
              << "</title></rect>\n";
}

void SvgPlot::note(const std::string& text) {
    elements_ << "<text class=\"note\" x=\"" << coordinate(plotLeft() + plotWidth() / 2)
              << "\" y=\"" << coordinate(kTop + (kHeight - kTop - kBottom) / 2)
              << "\" text-anchor=\"middle\">" << HtmlText::escape(text) << "</text>\n";
}

void SvgPlot::writeAxes(std::ostringstream& out) const {
    const double left = plotLeft();
    const double right = left + plotWidth();
    const double bottom = kHeight - kBottom;
    const double xStep = tickStep(xMax_);
    // The 1e-9 tolerance keeps the last tick when rounding overshoots, e.g. three steps of 0.1
    // give 0.30000000000000004 against an xMax of 0.3.
    for (int i = 0; i * xStep <= xMax_ * (1 + 1e-9); ++i) {
        const double x = pixelX(i * xStep);
        out << "<line class=\"grid\" x1=\"" << coordinate(x) << "\" y1=\"" << coordinate(kTop)
            << "\" x2=\"" << coordinate(x) << "\" y2=\"" << coordinate(bottom) << "\"/>"
            << "<text class=\"tick\" x=\"" << coordinate(x) << "\" y=\"" << coordinate(bottom + 16)
            << "\" text-anchor=\"middle\">" << tickLabel(i * xStep) << "</text>\n";
    }
    // Without lanes the y axis gets numeric ticks and the rotated y label; with lanes each lane
    // gets its name instead, and yLabel_ is not drawn.
    if (lanes_.empty()) {
        const double yStep = tickStep(yMax_);
        for (int i = 0; i * yStep <= yMax_ * (1 + 1e-9); ++i) {
            const double y = pixelY(i * yStep);
            out << "<line class=\"grid\" x1=\"" << coordinate(left) << "\" y1=\"" << coordinate(y)
                << "\" x2=\"" << coordinate(right) << "\" y2=\"" << coordinate(y) << "\"/>"
                << "<text class=\"tick\" x=\"" << coordinate(left - 6) << "\" y=\"" << coordinate(y)
                << "\" text-anchor=\"end\" dominant-baseline=\"middle\">" << tickLabel(i * yStep)
                << "</text>\n";
        }
        const double middle = kTop + (bottom - kTop) / 2;
        // The text is rotated about its own anchor, so it turns in place into vertical text left
        // of the tick labels.
        const std::string labelX = coordinate(left - 50);
        out << "<text class=\"axis-label\" x=\"" << labelX << "\" y=\"" << coordinate(middle)
            << "\" text-anchor=\"middle\" transform=\"rotate(-90 " << labelX << ' '
            << coordinate(middle) << ")\">" << HtmlText::escape(yLabel_) << "</text>\n";
    } else {
        for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
            const double top = kTop + laneHeight() * static_cast<double>(lane);
            // Lane 0 needs no separator line, because the frame's top edge bounds it.
            if (lane > 0) {
                out << "<line class=\"grid\" x1=\"" << coordinate(left) << "\" y1=\""
                    << coordinate(top) << "\" x2=\"" << coordinate(right) << "\" y2=\""
                    << coordinate(top) << "\"/>";
            }
            out << "<text class=\"lane-label\" x=\"" << coordinate(left - 8) << "\" y=\""
                << coordinate(top + laneHeight() / 2)
                << "\" text-anchor=\"end\" dominant-baseline=\"middle\">"
                << HtmlText::escape(lanes_[lane]) << "</text>\n";
        }
    }
    out << "<text class=\"axis-label\" x=\"" << coordinate(left + plotWidth() / 2) << "\" y=\""
        << coordinate(kHeight - 6) << "\" text-anchor=\"middle\">" << HtmlText::escape(xLabel_)
        << "</text>\n";
    out << "<rect class=\"frame\" x=\"" << coordinate(left) << "\" y=\"" << coordinate(kTop)
        << "\" width=\"" << coordinate(plotWidth()) << "\" height=\"" << coordinate(bottom - kTop)
        << "\"/>\n";
}

std::string SvgPlot::svg() const {
    std::ostringstream out;
    out << "<svg id=\"" << HtmlText::escape(id_) << "\" class=\"plot\" width=\"" << kWidth
        << "\" height=\"" << kHeight << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
        << "\" role=\"img\">\n";
    // The axes are written before elements_ so that the data is painted over the grid lines.
    writeAxes(out);
    out << elements_.str();
    out << "</svg>\n";
    return out.str();
}
