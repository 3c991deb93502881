/*
 * Tests how board 0's applet is found and loaded. Each test points VAXO_ORVEX_APPLET_0 at a file
 * under the SimRuntime root, asks AppletLoader::createAppletLoader for a loader bound to the
 * board, and hands what load returns to the board. After each case the board's applet is dropped,
 * and the runtime's live counts of grabbers and memory heads must be zero, so a failure leaves
 * behind nothing it already made. The cases cover the checks on the variable, the loader chosen
 * from the path, and library error codes that come back as AIKException text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "rvlib/AppletLoader.h"
#include "rvlib/AppletProcess.h"
#include "rvlib/AppletWrapper.h"
#include "rvlib/BoardWrapper.h"
#include "rvlib/BsxLoader.h"
#include "rvlib/DllLoader.h"
#include "rvlib/RvLibrary.h"
#include "rvlib/TczLoader.h"
#include "tests/support/FailureText.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/SimRuntime.h"

namespace {

using vaxo::test::failureText;
using vaxo::test::SimRuntime;

// One process with one 64x8 DMA channel, used wherever a file only has to load.
constexpr const char* kApplet = R"({"processes": [{"dmas": [{"width": 64, "height": 8}]}]})";

class AppletLoaderTest : public ::testing::Test {
  protected:
    // A value left in the process by an earlier test would otherwise decide the "unset" case.
    AppletLoaderTest() { vaxo::test::unsetEnvironment("VAXO_ORVEX_APPLET_0"); }

    void setVariable(const std::string& value) const {
        vaxo::test::setEnvironment("VAXO_ORVEX_APPLET_0", value);
    }
    // Loads board 0's applet as the board set does; the text of what failed, or "loaded".
    std::string loadBoard() const {
        // failureText gives the thrown exception as "type: message", or "no exception" when the
        // lambda returns normally; a throwing load never reaches setApplet.
        const std::string failure = failureText([&] {
            auto loader = AppletLoader::createAppletLoader(board);
            board->setApplet(loader->load());
        });
        return failure == "no exception" ? "loaded" : failure;
    }
    void expectNothingLeft() const {
        // Releasing the board's applet is what frees its grabber and heads before they are
        // counted.
        board->setApplet(nullptr);
        const RvSimLiveCounts counts = sim.liveCounts();
        EXPECT_EQ(counts.grabbers, 0u);
        EXPECT_EQ(counts.memoryHeads, 0u);
    }

    SimRuntime sim;
    std::shared_ptr<BoardWrapper> board = BoardWrapper::create(0);
};

// A path of exactly this many characters below the root, naming a regular file.
std::string fileWithPathLength(const SimRuntime& sim, std::size_t length) {
    // With a root of 40 characters and a length of 254, fill is 254 - 40 - 8 + 1 = 207, and root +
    // "/" + 207 d's + "/a.bsx" is 40 + 1 + 207 + 6 = 254 characters. The check below holds only
    // while path() joins with one separator.
    const std::string root = sim.root().root();
    const std::size_t fill = length - root.size() - std::string("/d/a.bsx").size() + 1;
    const std::string relative = std::string(fill, 'd') + "/a.bsx";
    sim.writeFile(relative, kApplet);
    const std::string path = sim.root().path(relative);
    EXPECT_EQ(path.size(), length);
    return path;
}

// The cases run on the same board in turn. Rv_InitEx is counted once at the end, so only "longest"
// reaches the library and every refusal is made before it. A path of 255 characters is refused and
// one of 254 loads.
TEST_F(AppletLoaderTest, TheVariableMustNameARegularFile) {
    const std::string prefix = "AIKException: VAXO_ORVEX_APPLET_0";
    struct Case {
        const char* what;
        std::optional<std::string> value;  // empty: not set
        std::string result;
    } cases[] = {
        {"unset", std::nullopt, prefix + " is not a valid environment variable."},
        {"empty", "", prefix + " is not a valid environment variable."},
        {"a folder", sim.root().root(), prefix + " does not refer to a valid file."},
        {"missing", sim.root().path("none.bsx"), prefix + " does not refer to a valid file."},
        {"too long", fileWithPathLength(sim, 255), prefix + " is longer than 254 characters."},
        {"longest", fileWithPathLength(sim, 254), "loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.value) {
            setVariable(*c.value);
        } else {
            vaxo::test::unsetEnvironment("VAXO_ORVEX_APPLET_0");
        }
        EXPECT_EQ(loadBoard(), c.result);
        expectNothingLeft();
    }
    EXPECT_EQ(sim.callCount("Rv_InitEx"), 1);
}

// An error of the file system query itself is not taken for a missing file.
TEST_F(AppletLoaderTest, AFailedFileQueryIsReportedWithItsCause) {
#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link loop needs symbolic links, which Windows grants only to "
                    "privileged users";
#else
    // Each link names the other, so resolving loop-a fails in the file query itself. The text must
    // carry the system's reason rather than "does not refer to a valid file", and the library is
    // never asked.
    std::filesystem::create_symlink("loop-b", sim.root().path("loop-a"));
    std::filesystem::create_symlink("loop-a", sim.root().path("loop-b"));
    setVariable(sim.root().path("loop-a"));
    EXPECT_NE(loadBoard().find("Too many levels of symbolic links"), std::string::npos);
    EXPECT_EQ(sim.callCount("Rv_InitEx"), 0);
#endif
}

// The loader follows the upper-case path: "DLL" anywhere wins, then "BSX", then ".TCZ".
TEST_F(AppletLoaderTest, TheLoaderIsChosenFromThePath) {
    // A tcz names its applet relative to its own folder, so "../applets/plain.bsx" from configs
    // reaches the file written on the next line.
    const std::string config = R"({"applet": "../applets/plain.bsx", "values": []})";
    sim.writeFile("applets/plain.bsx", kApplet);
    // Because the path is upper-cased, "MyDLLs" picks the DLL loader despite its .bsx ending, and
    // mixed-case endings pick as their upper-case forms would.
    struct Case {
        std::string file;
        std::string content;
        const char* loader;
        const char* operation;
    } cases[] = {
        {"applets/lower.dll", kApplet, "DllLoader", "Rv_InitEx"},
        {"MyDLLs/applet.bsx", kApplet, "DllLoader", "Rv_InitEx"},
        {"applets/Mixed.BsX", kApplet, "BsxLoader", "Rv_InitEx"},
        {"configs/a.tcz", config, "TczLoader", "Rv_InitConfigEx"},
        {"configs/b.TCZ", config, "TczLoader", "Rv_InitConfigEx"},
        {"configs/c.tCz", config, "TczLoader", "Rv_InitConfigEx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = sim.writeFile(c.file, c.content);
        setVariable(path);
        // Taken before load, so each case proves exactly one more call of its own operation.
        const std::int64_t calls = sim.callCount(c.operation);
        auto loader = AppletLoader::createAppletLoader(board);
        const std::string kind = dynamic_cast<DllLoader*>(loader.get())   ? "DllLoader"
                                 : dynamic_cast<BsxLoader*>(loader.get()) ? "BsxLoader"
                                 : dynamic_cast<TczLoader*>(loader.get()) ? "TczLoader"
                                                                          : "other";
        EXPECT_EQ(kind, c.loader);
        EXPECT_EQ(loader->path(), path);
        auto applet = loader->load();
        EXPECT_EQ(sim.callCount(c.operation), calls + 1);
        EXPECT_EQ(sim.lastText(c.operation), path);
        EXPECT_EQ(sim.lastArguments(c.operation).at(1), 0);  // board index
        EXPECT_EQ(applet->processes().size(), 1u);
        // This applet was never given to the board, so it is dropped here before the counts are
        // checked.
        applet.reset();
        expectNothingLeft();
    }
    // An ending that none of the three match fails the load with a text naming the path.
    setVariable(sim.writeFile("applets/plain.hap", kApplet));
    EXPECT_EQ(loadBoard(), "AIKException: The applet file \"" +
                               sim.root().path("applets/plain.hap") +
                               "\" is neither a dll, a bsx nor a tcz applet.");
}

// Files the library refuses end as the library's error for this board alone, leaving nothing.
TEST_F(AppletLoaderTest, BadAppletFilesEndAsLibraryErrors) {
    struct Case {
        const char* file;
        const char* content;
        const char* result;
    } cases[] = {
        {"applets/empty.bsx", "", "AIKException: rv error code: -2200"},
        {"applets/malformed.bsx", "{\"processes\": [", "AIKException: rv error code: -2200"},
        {"applets/no-processes.bsx", R"({"processes": []})", "AIKException: rv error code: -2200"},
        {"applets/binary.dll",
         "\x7f"
         "ELF not really",
         "AIKException: rv error code: -2200"},
        {"configs/missing-applet.tcz", R"({"applet": "gone.bsx"})",
         "AIKException: rv error code: -2200"},
        {"configs/bad-value.tcz", R"({"applet": "../applets/good.bsx",
            "values": [{"dma": 0, "name": "Width", "value": 0}]})",
         "AIKException: rv error code: -2180"},
    };
    // The good applet exists first, so bad-value.tcz fails on its value rather than on a missing
    // applet and gives its own code.
    sim.writeFile("applets/good.bsx", kApplet);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        setVariable(sim.writeFile(c.file, c.content));
        EXPECT_EQ(loadBoard(), c.result);
        expectNothingLeft();
    }
    // A board without hardware, and a board that no longer exists.
    setVariable(sim.root().path("applets/good.bsx"));
    // The loader reads the variable of the board's index, hence VAXO_ORVEX_APPLET_3 for board 3,
    // which has no hardware; the library's code comes back unchanged.
    board->setBoardIndex(3);
    vaxo::test::setEnvironment("VAXO_ORVEX_APPLET_3", sim.root().path("applets/good.bsx"));
    EXPECT_EQ(loadBoard(), "AIKException: rv error code: -2101");
    board->setBoardIndex(0);
    auto loader = AppletLoader::createAppletLoader(board);
    // The loader outlives its board. Load must report the board gone rather than use it, and must
    // leave no grabber.
    board.reset();
    EXPECT_EQ(failureText([&] { loader->load(); }),
              "AIKException: The board of this applet no longer exists.");
    EXPECT_EQ(sim.liveCounts().grabbers, 0u);
}

}  // namespace
