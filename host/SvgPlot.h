#pragma once
// A small chart drawn as inline SVG for the acquisition report: a plot area from 0 to a maximum
// on both axes with ticks and axis labels, holding lines, bars and marks. The y axis may instead
// be a set of named horizontal lanes (one per kind of event). Elements carry CSS classes, which
// the page styles, so that each kind of element can be told apart (and found by tests). Every
// text is HTML-escaped here.

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class SvgPlot {
  public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
    };
    // name="value" pairs added to a mark as they are (values escaped).
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    static constexpr int kWidth = 900;
    static constexpr int kHeight = 240;

    // The plot with the element id `id`; axes from 0 to `xMax` and to `yMax` (a maximum that is
    // not positive becomes 1).
    SvgPlot(std::string id, double xMax, std::string xLabel, double yMax, std::string yLabel);

    // Replaces the numeric y axis by lanes named from the top down; before any lane mark.
    void useLanes(std::vector<std::string> names);
    // The span of x one pixel covers, for callers that merge what one pixel cannot tell apart.
    double xPerPixel() const;

    // A line through the points in order. More points than pixel columns are thinned to the
    // lowest and highest of each column, so that no spike is lost and the page stays small.
    void polyline(const std::vector<Point>& points, const std::string& cssClass);
    // A dot at each point, for series too short to show as a line.
    void dots(const std::vector<Point>& points, const std::string& cssClass);
    // A line across the plot at `y`, labelled at its right end.
    void horizontalLine(double y, const std::string& cssClass, const std::string& label);
    // A bar from x0 to x1 and from 0 to y, with a tooltip.
    void bar(double x0, double x1, double y, const std::string& cssClass,
             const std::string& tooltip);
    // A mark at `x` in lane `lane`, as tall as `fraction` (0 to 1) of the lane allows.
    void laneMark(std::size_t lane, double x, double fraction, const std::string& cssClass,
                  const Attributes& attributes, const std::string& tooltip);
    // A text in the middle of the plot area (e.g. why it is empty).
    void note(const std::string& text);

    std::string svg() const;

  private:
    double pixelX(double x) const;
    double pixelY(double y) const;
    double laneHeight() const;
    double plotLeft() const;
    double plotWidth() const;
    void writeAxes(std::ostringstream& out) const;

    std::string id_;
    double xMax_;
    std::string xLabel_;
    double yMax_;
    std::string yLabel_;
    std::vector<std::string> lanes_;
    std::ostringstream elements_;
};
