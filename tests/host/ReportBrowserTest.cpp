// The acquisition report as a person sees it: a short real acquisition on the simulated runtime,
// with frames lost on purpose (a fast free-running channel, two buffers, OldestFirst, a host slowed
// by saving pictures), written as a report and rendered by headless Chromium. The page must load
// nothing but itself and log no console message; its DOM holds the plots with the loss marks the
// summary counts; the screenshot is a real picture of the window's size showing the marks.
// Runs under the ctest label "browser" (scripts/run-browser-tests.sh), not in the normal suite.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/HostSystem.h"
#include "tests/host/PngReader.h"
#include "tests/host/ToolProcess.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {
namespace {

constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 2400;

struct ProcessRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class ReportBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chromium_ = HostSystem::variable("VAXO_CHROMIUM").value_or("/usr/bin/chromium");
        ASSERT_TRUE(HostSystem::isRegularFile(chromium_))
            << chromium_ << " is missing: scripts/run-browser-tests.sh installs Chromium";
    }

    ProcessRun run(const std::string& program, const std::string& arguments,
                   const std::vector<std::string>& unset = {}) const {
        const std::string outFile = folder_.path("stdout.txt");
        const std::string errFile = folder_.path("stderr.txt");
        ProcessRun result;
        result.exitCode = ToolProcess::run(program, arguments, unset, outFile, errFile);
        result.out = readFile(outFile);
        result.err = readFile(errFile);
        return result;
    }

    // The tool on the build's simulated runtime with its default configuration.
    ProcessRun tool(const std::string& arguments) const {
        std::vector<std::string> unset = {"RVSIM_CONFIG", "VAXO_HOST_ADAPTER"};
        for (int board = 0; board < 8; ++board) {
            unset.push_back("VAXO_ORVEX_APPLET_" + std::to_string(board));
        }
        return run(VAXO_HOST_TOOL_PATH,
                   "-q --adapter-log " + ToolProcess::quoted(folder_.path("adapter.log")) + " " +
                       arguments,
                   unset);
    }

    // Headless Chromium on a local page, bounded in time, in a profile of its own, with no
    // background traffic and no name resolution. It logs console messages (log level 0) and
    // every file it loads (the file loader's verbose log) to standard error.
    ProcessRun browse(const std::string& url, const std::string& command) const {
        return run("timeout", "-k 5 45 " + ToolProcess::quoted(chromium_) +
                                  " --headless --no-sandbox --disable-gpu --hide-scrollbars"
                                  " --user-data-dir=" +
                                  ToolProcess::quoted(folder_.path("profile")) +
                                  " --enable-logging=stderr --log-level=0"
                                  " --vmodule=file_url_loader_factory=1"
                                  " --disable-background-networking --disable-component-update"
                                  " --disable-sync --disable-extensions --disable-default-apps"
                                  " --no-first-run --host-resolver-rules='MAP * ~NOTFOUND'"
                                  " --window-size=" +
                                  std::to_string(kWindowWidth) + "," +
                                  std::to_string(kWindowHeight) + " " + command + " " +
                                  ToolProcess::quoted(url));
    }

    // Console messages, and loads of anything but the page itself.
    static std::vector<std::string> loadProblems(const std::string& log, const std::string& url) {
        std::vector<std::string> problems;
        static const std::regex console(":CONSOLE[^\\n]*");
        static const std::regex load("FileURLLoader::Start: ([^\\s]+)");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), console);
             it != std::sregex_iterator(); ++it) {
            problems.push_back(it->str());
        }
        for (auto it = std::sregex_iterator(log.begin(), log.end(), load);
             it != std::sregex_iterator(); ++it) {
            if ((*it)[1] != url) problems.push_back(it->str());
        }
        return problems;
    }

    static std::vector<std::uint64_t> markCounts(const std::string& dom,
                                                 const std::string& cssClass) {
        const std::regex mark("<rect class=\"" + cssClass + "\" data-seconds=\"[0-9.]+\" " +
                              "data-count=\"([0-9]+)\"");
        std::vector<std::uint64_t> counts;
        for (auto it = std::sregex_iterator(dom.begin(), dom.end(), mark);
             it != std::sregex_iterator(); ++it) {
            counts.push_back(std::stoull((*it)[1]));
        }
        return counts;
    }

    std::string chromium_;
    TempRuntimeRoot folder_{{}};
};

std::uint64_t sum(const std::vector<std::uint64_t>& counts) {
    std::uint64_t total = 0;
    for (const std::uint64_t count : counts) total += count;
    return total;
}

// The checks below find what they look for: a page that loads a missing file and logs to the
// console is caught.
TEST_F(ReportBrowserTest, LoadProblemsAreSeen) {
    folder_.writeFile("bad/page.html",
                      "<!DOCTYPE html><html><body><img src=\"missing.png\">"
                      "<script>console.error(\"broken\")</script></body></html>");
    const std::string url = "file://" + folder_.path("bad/page.html");
    const ProcessRun browsed = browse(url, "--dump-dom");
    ASSERT_EQ(browsed.exitCode, 0) << browsed.err;
    const std::vector<std::string> problems = loadProblems(browsed.err, url);
    ASSERT_EQ(problems.size(), 2u) << browsed.err;
    EXPECT_NE(problems[0].find("broken"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("missing.png"), std::string::npos) << problems[1];
}

TEST_F(ReportBrowserTest, ReportOfARunWithLossesRenders) {
    const ProcessRun listed = tool("channels --json");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    int channel = -1;
    for (const auto& entry : nlohmann::json::parse(listed.out)) {
        if (entry["board"].get<std::string>().rfind("Orvex VX-CXP Quad", 0) == 0) {
            channel = entry["index"].get<int>();
        }
    }
    ASSERT_GE(channel, 0) << listed.out;

    const std::string report = folder_.path("report/report.html");
    const ProcessRun acquired =
        tool("acquire --channel " + std::to_string(channel) +
             " --frames 90 --frame-rate 500 --buffers 2 --strategy OldestFirst"
             " --transformation RGB8PackedToPlanar --save-every 10 --output " +
             ToolProcess::quoted(folder_.path("report/pictures")) +
             " --summary json --no-progress --report " + ToolProcess::quoted(report));
    ASSERT_EQ(acquired.exitCode, 0) << acquired.err;
    const nlohmann::json summary = nlohmann::json::parse(acquired.out);
    const nlohmann::json& losses = summary["losses"];
    ASSERT_GT(losses["lostReportedByLibrary"].get<std::uint64_t>(), 0u) << acquired.out;
    ASSERT_GT(losses["missingFromTimestamps"].get<std::uint64_t>(), 0u) << acquired.out;

    const std::string url = "file://" + report;
    const ProcessRun dom = browse(url, "--dump-dom");
    ASSERT_EQ(dom.exitCode, 0) << dom.err;
    EXPECT_EQ(loadProblems(dom.err, url), std::vector<std::string>{}) << dom.err;
    EXPECT_NE(dom.err.find("FileURLLoader::Start: " + url), std::string::npos)
        << "the file loader's log is missing, so no load would be seen: " << dom.err;
    for (const char* element : {"<svg id=\"frame-intervals\"", "<svg id=\"losses\"",
                                "<svg id=\"frames-per-second\"", "<line class=\"expected-period\"",
                                "<line class=\"expected-rate\"", "<polyline class=\"intervals\""}) {
        EXPECT_NE(dom.out.find(element), std::string::npos) << element;
    }
    // The marks add up to the summary's figures, cause by cause.
    EXPECT_EQ(sum(markCounts(dom.out, "loss-library")),
              losses["lostReportedByLibrary"].get<std::uint64_t>());
    EXPECT_EQ(sum(markCounts(dom.out, "loss-timestamps")),
              losses["missingFromTimestamps"].get<std::uint64_t>());
    EXPECT_EQ(sum(markCounts(dom.out, "loss-adapter")),
              losses["droppedByAdapter"].get<std::uint64_t>());
    std::size_t thumbnails = 0;
    for (std::size_t at = dom.out.find("src=\"data:image/png;base64,"); at != std::string::npos;
         at = dom.out.find("src=\"data:image/png;base64,", at + 1)) {
        ++thumbnails;
    }
    EXPECT_EQ(thumbnails, summary["saved"].size());

    const std::string screenshot = folder_.path("screenshot.png");
    const ProcessRun shot = browse(url, "--screenshot=" + ToolProcess::quoted(screenshot));
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    EXPECT_EQ(loadProblems(shot.err, url), std::vector<std::string>{}) << shot.err;
    const DecodedPng png = readPng(screenshot);
    ASSERT_EQ(png.width, static_cast<std::uint32_t>(kWindowWidth));
    ASSERT_EQ(png.height, static_cast<std::uint32_t>(kWindowHeight));
    ASSERT_GE(png.channels, 3);
    // A page, not a blank: a white background with text, pictures and plots on it, among them
    // the library's loss marks in the orange the page gives them (a colour the test pattern's
    // pictures cannot have: their blue is never below 64).
    std::set<std::uint32_t> colours;
    std::size_t inked = 0;
    std::size_t orange = 0;
    const auto near = [&png](std::uint32_t x, std::uint32_t y, int r, int g, int b) {
        return std::abs(png.at(x, y, 0) - r) <= 12 && std::abs(png.at(x, y, 1) - g) <= 12 &&
               std::abs(png.at(x, y, 2) - b) <= 12;
    };
    for (std::uint32_t y = 0; y < png.height; ++y) {
        for (std::uint32_t x = 0; x < png.width; ++x) {
            colours.insert(png.at(x, y, 0) << 16 | png.at(x, y, 1) << 8 | png.at(x, y, 2));
            if (!near(x, y, 255, 255, 255)) ++inked;
            if (near(x, y, 0xff, 0x7f, 0x0e)) ++orange;
        }
    }
    const std::size_t pixels = static_cast<std::size_t>(png.width) * png.height;
    EXPECT_GT(colours.size(), 500u);
    EXPECT_GT(inked, pixels / 50);
    EXPECT_LT(inked, pixels / 2);
    EXPECT_GE(orange, 6u);
}

}  // namespace
}  // namespace vaxo::test
