// Runs the vaxo-host executable itself, on the build's simulated runtime with its default
// configuration, and checks its exit codes, messages, PNG pictures and JSON summaries.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/HostSystem.h"
#include "tests/host/PngReader.h"
#include "tests/host/ToolProcess.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {
namespace {

// One run of the tool: the exit code, which stays -1 until the run sets it, and the text the tool
// wrote to stdout and stderr.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class HostToolTest : public ::testing::Test {
  protected:
    // The tool runs with none of the variables that would replace its default configuration.
    ToolRun run(const std::string& arguments) const {
        // Cleared for the child: the simulator configuration, the adapter path, and one applet
        // variable for each board index from 0 to 7.
        std::vector<std::string> unset = {"RVSIM_CONFIG", "VAXO_HOST_ADAPTER"};
        for (int board = 0; board < 8; ++board) {
            unset.push_back("VAXO_ORVEX_APPLET_" + std::to_string(board));
        }
        const std::string outFile = folder_.path("stdout.txt");
        const std::string errFile = folder_.path("stderr.txt");
        ToolRun result;
        // Every run also passes --adapter-log pointing into the test's folder, ahead of the
        // caller's arguments. The child's stdout and stderr go to files that are read back as
        // text.
        result.exitCode = ToolProcess::run(
            VAXO_HOST_TOOL_PATH,
            "--adapter-log " + ToolProcess::quoted(folder_.path("adapter.log")) + " " + arguments,
            unset, outFile, errFile);
        result.out = textOf(outFile);
        result.err = textOf(errFile);
        return result;
    }

    // A file the tool wrote as text; lines end in "\n" whatever the system's convention (the
    // Windows C runtime writes "\r\n").
    static std::string textOf(const std::string& path) {
        std::string text = readFile(path);
        std::string::size_type at = 0;
        while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
        return text;
    }

    nlohmann::json channels() const {
        const ToolRun listed = run("channels --json");
        // EXPECT rather than ASSERT, since this helper returns a value; a failed listing is still
        // reported with its stderr.
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        return nlohmann::json::parse(listed.out);
    }

    // The first channel of the board whose information starts with `board`.
    static const nlohmann::json& channelOf(const nlohmann::json& list, const std::string& board) {
        for (const auto& channel : list) {
            // A prefix match, so a board string with more after the given name still counts. The
            // returned reference points into list, which must outlive it.
            if (channel["board"].get<std::string>().rfind(board, 0) == 0) return channel;
        }
        throw std::runtime_error("no channel of " + board);
    }

    // Temporary folder for the adapter log, the redirected outputs and the files each test writes.
    TempRuntimeRoot folder_{{}};
};

TEST_F(HostToolTest, HelpForEveryCommand) {
    for (const char* command : {"", "channels", "features", "get", "set", "exec", "acquire"}) {
        SCOPED_TRACE(command);
        // An empty command gives " --help", whose usage line then reads just "Usage: vaxo-host ".
        const ToolRun help = run(std::string(command) + " --help");
        EXPECT_EQ(help.exitCode, 0) << help.err;
        EXPECT_NE(help.out.find("Usage: vaxo-host " + std::string(command)), std::string::npos)
            << help.out;
    }
}

TEST_F(HostToolTest, BadCommandLinesAreUsageErrors) {
    for (const char* arguments :
         {"", "nosuch", "acquire --strategy Sideways", "acquire --frames many", "get",
          "set --channel 0 BufferCount", "acquire --channel -1", "acquire --set NoEqualsSign",
          "acquire --pixel-format Gray7"}) {
        SCOPED_TRACE(arguments);
        const ToolRun bad = run(arguments);
        // Exit code 2 marks a usage error, with some message on stderr.
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_FALSE(bad.err.empty());
    }
}

// Whatever lies where the adapter should be, the tool ends with an exit code and a message that
// names the file or the failure, never a crash.
TEST_F(HostToolTest, UnusableAdaptersAreReported) {
    const std::string adapterFile = HostSystem::sharedLibraryFileName("VaxoOrvexAdapter");
    // A text file under the adapter's library name: it is there but cannot be loaded.
    folder_.writeFile("broken/bin/" + adapterFile, "not a library");
    // A real library under its own name; the expected message says it lacks GetVideoChannel.
    folder_.copyIn(TempRuntimeRoot::builtQuellor(),
                   "other/bin/" + HostSystem::sharedLibraryFileName("quellor"));
    // The built adapter alone. It loads, so the exit code is 1 rather than 3, but no frame-grabber
    // library lies beside it.
    folder_.copyIn(TempRuntimeRoot::builtAdapter(), "alone/bin/" + adapterFile);
    struct Case {
        const char* name;
        std::string path;
        int exitCode;
        std::string message;
    };
    // Nothing was written under bin/, so the "missing" case must name that path.
    const Case cases[] = {
        {"missing", folder_.path("bin/" + adapterFile), 3, folder_.path("bin/" + adapterFile)},
        {"not a library", folder_.path("broken/bin/" + adapterFile), 3,
         folder_.path("broken/bin/" + adapterFile)},
        {"another library",
         folder_.path("other/bin/" + HostSystem::sharedLibraryFileName("quellor")), 3,
         "does not export GetVideoChannel"},
        {"no frame-grabber library beside it", folder_.path("alone/bin/" + adapterFile), 1,
         "the adapter offers no channel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = this->run("--adapter " + ToolProcess::quoted(c.path) + " channels");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(HostToolTest, DefaultConfigurationShowsEveryKindOfBoard) {
    const nlohmann::json list = channels();
    const nlohmann::json& gige = channelOf(list, "Orvex VX-GEV Quad");
    const int gigeChannels = static_cast<int>(std::count_if(list.begin(), list.end(), [](auto& c) {
        return c["board"].template get<std::string>().rfind("Orvex VX-GEV Quad", 0) == 0;
    }));
    EXPECT_EQ(gigeChannels, 2);
    EXPECT_FALSE(gige["failed"].get<bool>());
    EXPECT_GT(gige["width"].get<unsigned>(), 0u);
    EXPECT_FALSE(channelOf(list, "Orvex VX-CXP Quad")["failed"].get<bool>());

    // The CL board's channel fails over its applet: its name carries the "Invalid Applet" text and
    // its error is not empty.
    const nlohmann::json& missingApplet = channelOf(list, "Orvex VX-CL Dual");
    EXPECT_TRUE(missingApplet["failed"].get<bool>());
    EXPECT_NE(missingApplet["name"].get<std::string>().find(": Invalid Applet "),
              std::string::npos);
    EXPECT_FALSE(missingApplet["error"].get<std::string>().empty());

    // A failed channel cannot be acquired from; the tool says why.
    const ToolRun refused =
        run("acquire --channel " + std::to_string(missingApplet["index"].get<int>()));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(missingApplet["error"].get<std::string>()), std::string::npos)
        << refused.err;
    // Indexes run from 0, so the list size is one past the last channel.
    const ToolRun beyond = run("acquire --channel " + std::to_string(list.size()));
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_NE(beyond.err.find("index is not valid"), std::string::npos) << beyond.err;
}

TEST_F(HostToolTest, FeaturesAreListedReadWrittenAndRefused) {
    const ToolRun listed = run("features --channel 0");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("OrvAdapterVersion  string, read only  = 3.0.0"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("entries: NoTransformation, RGB8PackedToPlanar"), std::string::npos);

    // Each call is a separate process; set echoes the feature name and its new value.
    const ToolRun written = run("set --channel 0 BufferCount 7");
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, "BufferCount = 7\n");
    const ToolRun read = run("get --channel 0 OrvAdapterInterfaceID");
    EXPECT_EQ(read.out, "1049384\n");
    // A read-only feature refuses the write with exit code 1 and the adapter's message.
    const ToolRun refused = run("set --channel 0 OrvAdapterVersion 4.0.0");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Feature is not writeable."), std::string::npos) << refused.err;
}

// A channel to acquire from: the board prefix, extra options, the expected setup pixelFormatCode
// and the PNG channel count.
struct AcquireCase {
    const char* name;
    const char* board;
    const char* options;
    int formatCode;
    int channels;
};

// The simulator's test pattern at sensor column x (the window moved by the picture number).
std::uint8_t gray(std::uint32_t x, std::uint32_t y) { return (x + y) & 0xff; }
// A checkerboard of 32-pixel squares, with 64 on one colour of square and 192 on the other.
std::uint8_t blue(std::uint32_t x, std::uint32_t y) { return ((x / 32 + y / 32) % 2) ? 192 : 64; }

TEST_F(HostToolTest, AcquiresPicturesAndSummarisesThem) {
    const AcquireCase cases[] = {
        {"mono", "Orvex VX-GEV Quad", "", 0, 1},
        {"planar RGB", "Orvex VX-CXP Quad", "--transformation RGB8PackedToPlanar", 2, 3},
    };
    const nlohmann::json list = channels();
    constexpr int kFrames = 24;
    // Saving every 10th of 24 frames keeps (24 + 9) / 10 = 3 pictures.
    constexpr int kEvery = 10;
    for (const AcquireCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = folder_.path(c.name);
        // The report's folder does not exist yet, so the tool must create it.
        const std::string report = folder_.path(std::string(c.name) + " report/page.html");
        const int index = channelOf(list, c.board)["index"].get<int>();
        const ToolRun acquired = run(
            "acquire --channel " + std::to_string(index) + " --frames " + std::to_string(kFrames) +
            " --save-every " + std::to_string(kEvery) + " --output " + ToolProcess::quoted(output) +
            " --summary json --report " + ToolProcess::quoted(report) + " " + c.options);
        ASSERT_EQ(acquired.exitCode, 0) << acquired.err;
        const nlohmann::json summary = nlohmann::json::parse(acquired.out);

        // The report, in a folder made for it, shows the same run: its plots, every saved
        // picture, the delivered frames.
        const std::string page = readFile(report);
        for (const char* plot :
             {"<svg id=\"frame-intervals\"", "<svg id=\"losses\"", "<svg id=\"frames-per-second\"",
              "<line class=\"expected-period\""}) {
            EXPECT_NE(page.find(plot), std::string::npos) << plot;
        }
        EXPECT_NE(page.find("<td>" + std::to_string(kFrames) + " frames in "), std::string::npos);
        std::size_t thumbnails = 0;
        for (std::size_t at = page.find("src=\"data:image/png;base64,"); at != std::string::npos;
             at = page.find("src=\"data:image/png;base64,", at + 1)) {
            ++thumbnails;
        }
        // One embedded picture for each saved one.
        EXPECT_EQ(thumbnails, summary["saved"].size());

        EXPECT_EQ(summary["frames"], kFrames);
        EXPECT_EQ(summary["setup"]["pixelFormatCode"], c.formatCode);
        EXPECT_GT(summary["framesPerSecond"].get<double>(), 0.0);
        EXPECT_GT(summary["bytesPerSecond"].get<double>(), 0.0);
        // Pictures are numbered from 1; every one not received was dropped by the adapter.
        const auto last = summary["lastPictureNumber"].get<std::uint64_t>();
        // For example, a last picture number of 30 with 24 frames received means 6 drops.
        EXPECT_EQ(summary["losses"]["droppedByAdapter"].get<std::uint64_t>(), last - kFrames);
        EXPECT_EQ(summary["losses"]["lostReportedByLibrary"], 0);
        EXPECT_TRUE(summary["losses"]["missingFromTimestamps"].is_number());
        const nlohmann::json& stamps = summary["timestamps"];
        EXPECT_GT(stamps["framePeriodMs"].get<double>(), 0.0);
        EXPECT_GT(stamps["intervalMinMs"].get<double>(), 0.0);
        EXPECT_LE(stamps["intervalMinMs"].get<double>(), stamps["intervalMedianMs"].get<double>());
        EXPECT_LE(stamps["intervalMedianMs"].get<double>(), stamps["intervalMaxMs"].get<double>());

        const nlohmann::json& saved = summary["saved"];
        ASSERT_EQ(saved.size(), static_cast<std::size_t>((kFrames + kEvery - 1) / kEvery));
        for (const auto& picture : saved) {
            const std::uint64_t number = picture["pictureNumber"].get<std::uint64_t>();
            SCOPED_TRACE(picture["file"].get<std::string>());
            const DecodedPng png = readPng(output + "/" + picture["file"].get<std::string>());
            ASSERT_EQ(png.width, summary["setup"]["width"].get<std::uint32_t>());
            ASSERT_EQ(png.height, summary["setup"]["height"].get<std::uint32_t>());
            ASSERT_EQ(png.channels, c.channels);
            ASSERT_EQ(png.bitDepth, 8);
            // The first 8 bytes of the frame grabber's frame hold the picture number: in the
            // first pixels as the PNG shows them (red, green, blue from blue, green, red).
            std::uint8_t packed[9] = {};
            for (int i = 0; i < 9; ++i) {
                // For RGB, byte i lies in pixel i / 3 at channel 2 - i % 3, so bytes 0, 1 and 2
                // are pixel 0's blue, green and red. Nine bytes fill three whole pixels, and only
                // the first 8 are used.
                packed[i] = c.channels == 1 ? png.at(i, 0, 0) : png.at(i / 3, 0, 2 - i % 3);
            }
            std::uint64_t stamped = 0;
            // Little-endian: packed[0] is the least significant byte.
            for (int b = 7; b >= 0; --b) stamped = stamped << 8 | packed[b];
            EXPECT_EQ(stamped, number);
            // Picture 1 shows the pattern unshifted; picture 11 shows it moved 10 columns.
            const std::uint32_t shift = static_cast<std::uint32_t>(number - 1);
            for (std::uint32_t y = 0; y < png.height; ++y) {
                for (std::uint32_t x = 0; x < png.width; ++x) {
                    // Skips the pixels that carry the number: x below 8 for mono, and x 0 to 2 for
                    // RGB, where the third pixel holds bytes 6 to 8.
                    if (y == 0 && x * c.channels < 8) continue;
                    const std::uint32_t sensorX = x + shift;
                    if (c.channels == 1) {
                        ASSERT_EQ(png.at(x, y, 0), gray(sensorX, y)) << x << "," << y;
                    } else {
                        // Red is the sensor column and green the row, each taken modulo 256.
                        ASSERT_EQ(png.at(x, y, 0), sensorX & 0xff) << x << "," << y;
                        ASSERT_EQ(png.at(x, y, 1), y & 0xff) << x << "," << y;
                        ASSERT_EQ(png.at(x, y, 2), blue(sensorX, y)) << x << "," << y;
                    }
                }
            }
        }
    }
}

// A report that cannot be written ends the tool as a picture that cannot be written does: a
// folder that cannot be made before the acquisition, a file that cannot be written after the
// summary.
TEST_F(HostToolTest, AReportThatCannotBeWrittenIsAnOutputFailure) {
    // A plain file, so no report folder can be made beneath it.
    folder_.writeFile("plain file", "not a folder");
    // Writing a file inside makes "a folder" exist as a folder, so that report path names a folder
    // and not a file.
    folder_.writeFile("a folder/inside", "");
    struct Case {
        const char* name;
        std::string report;
        std::string message;
        bool summaryPrinted;
    };
    const Case cases[] = {
        {"inside a file", folder_.path("plain file/report.html"),
         "cannot create the folder of the report " + folder_.path("plain file/report.html"), false},
        {"a folder", folder_.path("a folder"), "cannot write " + folder_.path("a folder") + ": ",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun acquired = run("acquire --channel 0 --frames 3 --no-progress --report " +
                                     ToolProcess::quoted(c.report));
        // Both cases end with exit code 4, but the delivered-frames line appears only in the
        // second, whose failure comes after the summary.
        EXPECT_EQ(acquired.exitCode, 4) << acquired.err;
        EXPECT_NE(acquired.err.find(c.message), std::string::npos) << acquired.err;
        EXPECT_EQ(acquired.out.find("delivered   3 frames") != std::string::npos, c.summaryPrinted)
            << acquired.out;
    }
}

}  // namespace
}  // namespace vaxo::test
