// The report page built from known statistics: loss marks where the losses were, the summary's
// figures, escaped adapter texts, embedded pictures, nothing loaded from elsewhere.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/AcquisitionReport.h"
#include "host/AcquisitionStatistics.h"
#include "host/HostError.h"
#include "tests/host/PngReader.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {
namespace {

// Stamps in KnownRun advance by kPeriodTicks for each delivered picture, so one period is 10 ms of
// the run's clock.
constexpr double kTicksPerSecond = 1000.0;  // 10 ticks = 10 ms
constexpr double kPeriodTicks = 10.0;

// The first occurrence of every mark of one CSS class in a page.
struct Mark {
    // Time of the mark in seconds, taken from its data-seconds attribute.
    double seconds;
    // Number of frames the mark stands for, taken from data-count.
    std::uint64_t count;
    // Horizontal position in the plot, from the x attribute; the pattern also accepts a minus
    // sign.
    double x;
};

// Returns every match in page order. A mark only matches when its class, data-seconds, data-count
// and x attributes come in exactly this order, one space apart.
std::vector<Mark> marksOf(const std::string& page, const std::string& cssClass) {
    const std::regex pattern(
        "<rect class=\"" + cssClass +
        "\" data-seconds=\"([0-9.]+)\" data-count=\"([0-9]+)\" x=\"([-0-9.]+)\"");
    std::vector<Mark> marks;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        marks.push_back({std::stod((*it)[1]), std::stoull((*it)[2]), std::stod((*it)[3])});
    }
    return marks;
}

// Overlapping occurrences count too, since each search resumes one character past the last hit:
// "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The element `<svg id="id" ...>...</svg>` of a page.
std::string svgOf(const std::string& page, const std::string& id) {
    const std::size_t start = page.find("<svg id=\"" + id + "\"");
    if (start == std::string::npos) return {};
    // The result stops before the closing "</svg>" tag. Without one, npos minus start is so large
    // that substr keeps the rest of the page.
    return page.substr(start, page.find("</svg>", start) - start);
}

// A free-running channel at 10 ms for 3.6 s: the adapter drops pictures 100 to 102 (they were
// delivered in time), the library loses 4 frames before picture 200 and reports them, and 2 frame
// periods pass without a frame before picture 300 with no report. Images arrive 2 ms after their
// time stamp.
struct KnownRun {
    AcquisitionSummary summary;
    AcquisitionSeries series;
    // Arrival times in seconds of the picture right after each loss, where the tests expect the
    // loss marks.
    double arrivalOf103 = 0, arrivalOf200 = 0, arrivalOf300 = 0;

    // Passing std::nullopt leaves both summarize and series without an expected frame period.
    explicit KnownRun(std::optional<double> periodTicks = kPeriodTicks) {
        AcquisitionStatistics statistics;
        std::uint64_t stamp = 0;
        const auto add = [&](std::uint64_t picture) {
            // Arrival is the stamp in seconds plus 2 ms, so stamp 990 arrives at 0.992 s. Every
            // image carries 100 bytes, and the next stamp is one period later.
            const double arrival = stamp / kTicksPerSecond + 0.002;
            statistics.addImage(picture, stamp, 100, arrival);
            stamp += 10;
            return arrival;
        };
        // Pictures 1 to 99 take stamps 0 to 980, which leaves the next stamp at 990.
        for (std::uint64_t picture = 1; picture <= 99; ++picture) add(picture);
        // The 30 skipped ticks are the slots of pictures 100 to 102, so 103 lands at 1020, four
        // periods after 99. The stamps show no gap; only the picture numbers reveal the three
        // drops.
        stamp += 30;
        arrivalOf103 = add(103);
        for (std::uint64_t picture = 104; picture <= 199; ++picture) add(picture);
        // Picture 199 sits at 1980. Skipping 40 ticks puts 200 at 2030, five periods later with
        // consecutive numbers, so four frames are missing from the stamps.
        stamp += 40;
        arrivalOf200 = add(200);
        // The library's report of four lost frames reaches the host 1 ms after picture 200
        // arrives.
        statistics.addReportedLoss(4, arrivalOf200 + 0.001);
        for (std::uint64_t picture = 201; picture <= 299; ++picture) add(picture);
        // Picture 299 sits at 3020 and 300 at 3050, three periods apart: two more frames missing
        // from the stamps.
        stamp += 20;
        arrivalOf300 = add(300);
        // Pictures 1 to 340 less the three drops make the 337 frames named in stopReason.
        for (std::uint64_t picture = 301; picture <= 340; ++picture) add(picture);
        summary.channelIndex = 2;
        summary.channelName = "VX-CXP4 process: 0 dma: 0";
        summary.width = 64;
        summary.height = 48;
        summary.pixelFormatName = "Mono8";
        summary.strategy = "OldestFirst";
        summary.transformation = "NoTransformation";
        summary.bufferCount = "4";
        summary.stopReason = "after 337 frames";
        statistics.summarize(summary, 3.6, kTicksPerSecond, periodTicks);
        series = statistics.series(3.6, kTicksPerSecond, periodTicks, true);
    }
};

TEST(AcquisitionReportTest, LossMarksStandWhereTheLossesWere) {
    const KnownRun run;
    const std::string page = AcquisitionReport().html(run.summary, run.series);
    const std::string losses = svgOf(page, "losses");
    // Streams the whole page on failure, since a missing losses plot leaves nothing smaller to
    // show.
    ASSERT_FALSE(losses.empty()) << page;

    const std::vector<Mark> adapter = marksOf(losses, "loss-adapter");
    const std::vector<Mark> library = marksOf(losses, "loss-library");
    const std::vector<Mark> stamps = marksOf(losses, "loss-timestamps");
    ASSERT_EQ(adapter.size(), 1u) << losses;
    ASSERT_EQ(library.size(), 1u) << losses;
    ASSERT_EQ(stamps.size(), 2u) << losses;
    // The three drops, pictures 100 to 102, are marked at the arrival of 103, when the gap in
    // numbers first shows.
    EXPECT_EQ(adapter[0].count, 3u);
    EXPECT_NEAR(adapter[0].seconds, run.arrivalOf103, 5e-4);
    EXPECT_EQ(library[0].count, 4u);
    // The library's mark stands at the time of its report, not at the image before it.
    EXPECT_NEAR(library[0].seconds, run.arrivalOf200 + 0.001, 5e-4);
    EXPECT_EQ(stamps[0].count, 4u);
    // Each stamp gap is marked at the arrival of the picture that closes it: 4 frames at picture
    // 200, 2 at picture 300.
    EXPECT_NEAR(stamps[0].seconds, run.arrivalOf200, 5e-4);
    EXPECT_EQ(stamps[1].count, 2u);
    EXPECT_NEAR(stamps[1].seconds, run.arrivalOf300, 5e-4);
    // Every cause adds up to its summary figure.
    EXPECT_EQ(adapter[0].count, run.summary.droppedByAdapter);
    EXPECT_EQ(library[0].count, run.summary.lostReportedByLibrary);
    // The field is optional; with a frame period given it holds 6.
    EXPECT_EQ(stamps[0].count + stamps[1].count, *run.summary.missingFromTimestamps);

    // Marks lie on one linear time axis: their x positions keep the ratios of their times.
    const double x103 = adapter[0].x;
    EXPECT_LT(x103, stamps[0].x);
    EXPECT_LT(stamps[0].x, stamps[1].x);
    // The times give (3.052 - 1.022) / (2.032 - 1.022), about 2.01. The x positions must keep that
    // ratio to within 0.02.
    EXPECT_NEAR((stamps[1].x - x103) / (stamps[0].x - x103),
                (run.arrivalOf300 - run.arrivalOf103) / (run.arrivalOf200 - run.arrivalOf103),
                0.02);

    // The expected period in the intervals plot, the expected rate over the seconds' bars.
    const std::string intervals = svgOf(page, "frame-intervals");
    EXPECT_EQ(occurrences(intervals, "<line class=\"expected-period\""), 1u);
    EXPECT_NE(intervals.find("<polyline class=\"intervals\""), std::string::npos);
    const std::string rate = svgOf(page, "frames-per-second");
    EXPECT_EQ(occurrences(rate, "<line class=\"expected-rate\""), 1u);
    // A 3.6 s run gives three whole seconds of bars and one partial bar for the last 0.6 s.
    EXPECT_EQ(occurrences(rate, "<rect class=\"fps-bar\""), 3u);
    EXPECT_EQ(occurrences(rate, "<rect class=\"fps-bar partial\""), 1u);
    // Pictures 1 to 99 arrive from 0.002 to 0.982 s and 103 at 1.022 s, so second 0 holds exactly
    // 99 images.
    EXPECT_NE(rate.find("second 0: 99 images"), std::string::npos) << rate;
}

TEST(AcquisitionReportTest, WithoutAFramePeriodNothingIsExpected) {
    // Without a period there are no expected lines and no stamp marks, and the stamp figure reads
    // "not known". The library's report still gets its mark.
    const KnownRun run(std::nullopt);
    const std::string page = AcquisitionReport().html(run.summary, run.series);
    EXPECT_EQ(page.find("expected-period\""), std::string::npos);
    EXPECT_EQ(page.find("expected-rate\""), std::string::npos);
    EXPECT_TRUE(marksOf(page, "loss-timestamps").empty());
    EXPECT_NE(page.find("missing in time stamps: not known"), std::string::npos);
    EXPECT_EQ(marksOf(page, "loss-library").size(), 1u);
}

// The page shows the text summary's figures, written the same way.
TEST(AcquisitionReportTest, ShowsTheSummaryFigures) {
    KnownRun run;
    run.summary.saved = {{"frame-000001.png", 1}, {"frame-000031.png", 31}};
    run.summary.outputFolder = "pictures";
    std::ostringstream text;
    run.summary.writeText(text);
    const std::string page = AcquisitionReport().html(run.summary, run.series);
    // Five kinds of figure: the frames and rate line, the interval line, the period, the picture
    // range and the saved-pictures line.
    const std::regex figure(
        "([0-9]+ frames in [0-9.]+ s: [0-9.]+ frames/s, [0-9.]+ MB/s)|"
        "(min [0-9.]+ ms, median [0-9.]+ ms, max [0-9.]+ ms)|(period [0-9.]+ ms)|"
        "(pictures +[0-9]+ to [0-9]+)|(2 pictures in pictures \\(.*\\))");
    const std::string summaryText = text.str();
    std::size_t found = 0;
    for (auto it = std::sregex_iterator(summaryText.begin(), summaryText.end(), figure);
         it != std::sregex_iterator(); ++it, ++found) {
        std::string shown = it->str();
        // The text aligns the picture range with runs of spaces, which collapse to one here.
        if (shown.rfind("pictures ", 0) == 0)
            shown = std::regex_replace(shown, std::regex(" +"), " ");
        // The 9-character "pictures " label is dropped, and the range is looked for at the start
        // of a table cell.
        if (shown.rfind("pictures ", 0) == 0) shown = "<td>" + shown.substr(9);
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    }
    // Exactly five matches are required, so a text summary whose figures stop matching fails here
    // instead of leaving the loop with nothing checked.
    EXPECT_EQ(found, 5u) << summaryText;
    // The losses table, cause by cause.
    for (const char* row : {"gaps in picture numbers)</td><td class=\"figure\">3</td>",
                            "buffer overflow report)</td><td class=\"figure\">4</td>",
                            "period 10.000 ms)</td><td class=\"figure\">6</td>"}) {
        EXPECT_NE(page.find(row), std::string::npos) << row;
    }
}

TEST(AcquisitionReportTest, EscapesEveryTextFromTheAdapter) {
    KnownRun run;
    run.summary.channelName = "<script>alert('x')</script> & \"q\"";
    run.summary.strategy = "<b>OldestFirst</b>";
    // A byte above 127 and a control byte. The expected page holds the same three-byte sequence in
    // place of each.
    run.summary.transformation = "caf\xE9\x01";
    run.summary.bufferCount = "4\" onload=\"x";
    // With one refusal counted, its text is among the adapter texts checked below.
    run.summary.attributeRefusals = 1;
    run.summary.firstAttributeRefusal = "</td><img src=x onerror=y>";
    run.summary.stopReason = "failed: <iframe>";
    run.summary.outputFolder = "dir<&>";
    run.summary.saved = {{"a<b>.png", 1}};
    AcquisitionReport report;
    PngImage picture;
    picture.width = picture.height = 4;
    picture.samples.assign(16, 0x80);
    // The picture's file name carries markup too, and must come out escaped in the img alt
    // attribute.
    report.addPicture("a<b>.png", 1, picture);
    const std::string page = report.html(run.summary, run.series);

    // None of the raw forms may appear anywhere in the page, not just in the cell it was written
    // to.
    for (const char* raw : {"<script", "<b>", "<img src=x", "<iframe", "\" onload=", "a<b>",
                            "dir<&>", "\xE9", "\x01"}) {
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    }
    for (const char* escaped :
         {"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;",
          "&lt;b&gt;OldestFirst&lt;/b&gt;", "caf\xEF\xBF\xBD\xEF\xBF\xBD", "4&quot; onload=&quot;x",
          "&lt;/td&gt;&lt;img src=x onerror=y&gt;", "failed: &lt;iframe&gt;", "dir&lt;&amp;&gt;",
          "alt=\"a&lt;b&gt;.png\""}) {
        EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
    }
}

// Takes 6 bits per character into group and emits the top 8 once 8 or more are waiting. "Zg" gives
// 25 << 6 | 32 = 1632 with 12 bits, so 1632 >> 4 = 102 is emitted and 4 bits wait.
std::vector<std::uint8_t> decodeBase64(const std::string& text) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        // Padding ends the data; the 4 bits still waiting after "Zg==" are discarded.
        if (c == '=') break;
        const std::size_t value = alphabet.find(c);
        if (value == std::string::npos) throw std::runtime_error("not base64");
        // Older bits shift out of the 32-bit group. At most 13 bits are ever needed, and the uint8
        // cast keeps only the 8 just completed.
        group = group << 6 | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(group >> bits));
        }
    }
    return bytes;
}

// Saved pictures come as scaled-down PNGs inside the page, a bounded number of them, spread
// evenly from the first; the page refers to nothing outside itself.
TEST(AcquisitionReportTest, EmbedsScaledPicturesAndNothingElse) {
    KnownRun run;
    AcquisitionReport report;
    // Left half red, right half blue.
    PngImage picture;
    picture.width = 640;
    picture.height = 480;
    picture.channels = 3;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const bool left = x < picture.width / 2;
            // Three samples per pixel, so samples ends with 640 × 480 × 3 values.
            picture.samples.insert(picture.samples.end(),
                                   {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255)});
        }
    }
    // Forty saved pictures numbered 1, 11, 21 up to 391, each added to both the summary and the
    // report.
    constexpr std::uint64_t kSaved = 40;
    for (std::uint64_t i = 0; i < kSaved; ++i) {
        const std::string file = "frame-" + std::to_string(i * 10 + 1) + ".png";
        run.summary.saved.push_back({file, i * 10 + 1});
        report.addPicture(file, i * 10 + 1, picture);
    }
    const std::string page = report.html(run.summary, run.series);

    // Captures the width, the height, the base64 PNG data and the picture number from the caption.
    const std::regex image(
        "<img class=\"thumbnail\" width=\"([0-9]+)\" height=\"([0-9]+)\" "
        "alt=\"[^\"]*\" src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\">"
        "<figcaption>[^<]*, picture ([0-9]+)</figcaption>");
    std::vector<std::uint64_t> shown;
    TempRuntimeRoot folder({});
    for (auto it = std::sregex_iterator(page.begin(), page.end(), image);
         it != std::sregex_iterator(); ++it) {
        shown.push_back(std::stoull((*it)[4]));
        // 160 by 120 is a quarter of 640 by 480 on each side.
        EXPECT_EQ((*it)[1], "160");
        EXPECT_EQ((*it)[2], "120");
        // Only the first thumbnail is decoded; the rest are checked just for size and picture
        // number.
        if (shown.size() > 1) continue;
        const std::vector<std::uint8_t> bytes = decodeBase64((*it)[3]);
        folder.writeFile("thumbnail.png", std::string(bytes.begin(), bytes.end()));
        const DecodedPng png = readPng(folder.path("thumbnail.png"));
        ASSERT_EQ(png.width, 160u);
        ASSERT_EQ(png.height, 120u);
        ASSERT_EQ(png.channels, 3);
        // The left edge stays pure red and the right edge pure blue at the top, middle and bottom
        // rows.
        for (const std::uint32_t y : {0u, 60u, 119u}) {
            EXPECT_EQ(png.at(0, y, 0), 255);
            EXPECT_EQ(png.at(0, y, 2), 0);
            EXPECT_EQ(png.at(159, y, 0), 0);
            EXPECT_EQ(png.at(159, y, 2), 255);
        }
    }
    // The number shown must be above half of kMaxThumbnails and not above kMaxThumbnails.
    ASSERT_GT(shown.size(), AcquisitionReport::kMaxThumbnails / 2);
    ASSERT_LE(shown.size(), AcquisitionReport::kMaxThumbnails);
    EXPECT_EQ(shown.front(), 1u);
    // Evenly spread: every step between shown picture numbers equals the first step, which is a
    // multiple of 10 here.
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i] - shown[i - 1], shown[1] - shown[0]) << i;
    }
    EXPECT_NE(page.find(std::to_string(shown.size()) + " of them shown"), std::string::npos);
    // The whole page, embedded pictures included, must stay under 200 KiB.
    EXPECT_LT(page.size(), 200u * 1024);

    for (const char* external : {"http:", "https:", "<link", "<script", "url(", "@import",
                                 "<iframe", "<object", "<embed"}) {
        EXPECT_EQ(page.find(external), std::string::npos) << external;
    }
    // Every src attribute must be a data URI, and there must be no links.
    EXPECT_EQ(occurrences(page, "src="), occurrences(page, "src=\"data:image/png;base64,"));
    EXPECT_EQ(occurrences(page, "href="), 0u);
}

TEST(AcquisitionReportTest, ThumbnailsAreMeansOfThePixelsTheyCover) {
    const struct {
        const char* name;
        std::uint32_t width, height;
        int bitDepth;
        std::uint32_t thumbWidth, thumbHeight;
    } cases[] = {
        {"halved", 320, 240, 8, 160, 120},
        {"wide", 1000, 100, 8, 160, 16},
        {"small stays", 100, 50, 8, 100, 50},
        {"16-bit", 640, 480, 16, 160, 120},
    };
    // The 1000 by 100 picture keeps its 10:1 shape as 160 by 16. The 100 by 50 picture already
    // fits, so it is not enlarged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gray columns alternating 0 and 200 (16-bit: 200 * 257): their mean is 100.
        PngImage picture;
        picture.width = c.width;
        picture.height = c.height;
        picture.bitDepth = c.bitDepth;
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                const std::uint8_t value = x % 2 ? 200 : 0;
                picture.samples.push_back(value);
                // At 16 bits each sample is two equal bytes, so 200 becomes 200 × 257 = 51400 and
                // 0 stays 0.
                if (c.bitDepth == 16) picture.samples.push_back(value);
            }
        }
        const PngImage small = AcquisitionReport::thumbnail(
            picture, AcquisitionReport::kThumbnailWidth, AcquisitionReport::kThumbnailHeight);
        EXPECT_EQ(small.width, c.thumbWidth);
        EXPECT_EQ(small.height, c.thumbHeight);
        EXPECT_EQ(small.bitDepth, 8);
        // One 8-bit gray sample per pixel, whatever the input's depth.
        ASSERT_EQ(small.samples.size(), std::size_t(small.width) * small.height);
        const bool scaled = c.thumbWidth < c.width;
        // The first two pixels of a scaled thumbnail must both be the columns' mean of 100. An
        // unscaled thumbnail keeps the source's 0 and 200.
        EXPECT_EQ(small.samples[0], scaled ? 100 : 0);
        EXPECT_EQ(small.samples[1], scaled ? 100 : 200);
    }
}

// A channel that delivered nothing (it stalled) still gets its page, with plots that say so.
TEST(AcquisitionReportTest, ARunWithoutImagesStillMakesAPage) {
    // No image is added, so summarize and series both work on empty statistics.
    AcquisitionStatistics statistics;
    AcquisitionSummary summary;
    summary.stopReason = "stalled: no image within 5 s";
    statistics.summarize(summary, 5.0, kTicksPerSecond, kPeriodTicks);
    const std::string page = AcquisitionReport().html(
        summary, statistics.series(5.0, kTicksPerSecond, kPeriodTicks, true));
    EXPECT_NE(svgOf(page, "frame-intervals").find("no interval between time-stamped images"),
              std::string::npos);
    EXPECT_NE(svgOf(page, "losses").find(">no loss<"), std::string::npos);
    const std::string rate = svgOf(page, "frames-per-second");
    // A 5 s run still gets one bar for each second, each with no image.
    EXPECT_EQ(occurrences(rate, "<rect class=\"fps-bar\""), 5u);
    EXPECT_EQ(occurrences(rate, ": 0 images"), 5u);
    EXPECT_NE(page.find("<td>stalled: no image within 5 s</td>"), std::string::npos);
    EXPECT_NE(page.find("No picture was saved"), std::string::npos);
}

TEST(AcquisitionReportTest, AReportThatCannotBeWrittenIsAnOutputFailure) {
    const KnownRun run;
    TempRuntimeRoot folder({});
    const std::string path = folder.path("no such folder/report.html");
    try {
        // "no such folder" is never created, so write must fail.
        AcquisitionReport().write(path, run.summary, run.series);
        FAIL() << "written";
    } catch (const HostError& error) {
        // The failure is a HostError with the output exit code, and its message names the path
        // after "cannot write".
        EXPECT_EQ(error.code(), ExitCode::OutputFailed);
        EXPECT_NE(std::string(error.what()).find("cannot write " + path + ": "), std::string::npos)
            << error.what();
    }
    AcquisitionReport().write(folder.path("report.html"), run.summary, run.series);
    // A successful write puts exactly the text of html() into the file.
    EXPECT_EQ(readFile(folder.path("report.html")),
              AcquisitionReport().html(run.summary, run.series));
}

}  // namespace
}  // namespace vaxo::test
