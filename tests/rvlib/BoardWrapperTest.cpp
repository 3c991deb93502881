/*
 * Tests BoardWrapper against the SimRuntime: the board type and its short name read by index, the
 * information text read into a 255-byte buffer, and ownership of an applet. Each test checks
 * either the arguments the runtime recorded for the library call or its live count of grabbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "rvlib/AppletWrapper.h"
#include "rvlib/BoardWrapper.h"
#include "rvlib/RvLibrary.h"
#include "tests/support/FailureText.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/SimRuntime.h"

namespace {

using vaxo::test::failureText;
using vaxo::test::SimRuntime;

class BoardWrapperTest : public ::testing::Test {
  protected:
    SimRuntime sim;
};

// -1 means no board; any other negative type is a code like the rest. The name is the short
// name of the board's own type; a type the library cannot name is an error, not a crash.
TEST_F(BoardWrapperTest, TypeAndName) {
    // injectedType makes Rv_getBoardType answer that value instead of the board's own type; a null
    // name skips the name check for that case.
    struct Case {
        std::int32_t index;
        std::int64_t injectedType;  // 0: none
        const char* type;
        const char* name;
    } cases[] = {
        {0, 0, "2897", "VX-GEV4"},
        {1, 0, "1873", "VX-CXP4"},
        {3, 0, "runtime_error: Cannot detect board type",
         "runtime_error: Cannot detect board type"},
        {0, -1, "runtime_error: Cannot detect board type", nullptr},
        {0, -5, "-5", "runtime_error: The frame-grabber library has no name for board type -5."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto board = BoardWrapper::create(c.index);
        EXPECT_EQ(board->boardIndex(), c.index);
        // The injection is set again before each read, so boardType and boardName both see the
        // injected type.
        auto read = [&](auto call) {
            if (c.injectedType != 0) sim.injectFailure("Rv_getBoardType", c.injectedType);
            std::string result;
            const std::string failure = failureText([&] { result = call(); });
            return failure == "no exception" ? result : failure;
        };
        EXPECT_EQ(read([&] { return std::to_string(board->boardType()); }), c.type);
        if (c.name == nullptr) continue;
        EXPECT_EQ(read([&] { return board->boardName(); }), c.name);
        // Only for a readable type: the name is asked for with that type and 1 as the arguments.
        if (std::string(c.type).find("error") == std::string::npos) {
            EXPECT_EQ(sim.lastArguments("Rv_getBoardNameByType"),
                      (std::vector<std::int64_t>{std::stoll(c.type), 1}));
        }
    }
}

TEST_F(BoardWrapperTest, InformationIsTheLibraryTextOrEmpty) {
    auto board = BoardWrapper::create(1);
    EXPECT_EQ(board->boardInformation(),
              "Orvex VX-CXP Quad, serial 10000517, firmware 3.1.0, PCIe x8 Gen3");
    // Board 1's index arrives as the fourth argument, after the RV_INFO_BOARD_INFORMATION key.
    const std::vector<std::int64_t> arguments = sim.lastArguments("Rv_getSystemInformation");
    ASSERT_EQ(arguments.size(), 6u);
    EXPECT_EQ(arguments[0], 0);
    EXPECT_EQ(arguments[1], RV_INFO_BOARD_INFORMATION);
    EXPECT_EQ(arguments[2], 0);
    EXPECT_EQ(arguments[3], 1);
    board->setBoardIndex(3);
    EXPECT_EQ(board->boardIndex(), 3);
    // Index 3 has no board behind it, and its information is an empty text rather than a failure.
    EXPECT_EQ(board->boardInformation(), "");
}

// A text longer than the 255-byte buffer cannot be read, and is not read past the buffer.
TEST_F(BoardWrapperTest, InformationTooLongForTheBufferIsEmpty) {
    // 255 characters plus the terminator do not fit a 255-byte buffer.
    const std::string boards =
        R"({"boards": [{"index": 0, "type": 2897, "name": "G", "information": ")" +
        std::string(255, 'i') + R"("}]})";
    vaxo::test::setEnvironment("RVSIM_CONFIG", sim.writeFile("share/rvsim/long.json", boards));
    // The library is freed and started again so that the new RVSIM_CONFIG file takes effect before
    // the board is read.
    Rv_FreeLibraries();
    Rv_InitLibraries(nullptr);
    EXPECT_EQ(BoardWrapper::create(0)->boardInformation(), "");
}

TEST_F(BoardWrapperTest, TheBoardOwnsItsApplet) {
    auto board = BoardWrapper::create(0);
    EXPECT_EQ(board->applet(), nullptr);
    RvGrabber* handle = Rv_InitEx(
        sim.writeFile("applets/a.bsx", R"({"processes": [{"dmas": [{"width": 64, "height": 8}]}]})")
            .c_str(),
        0, 0);
    ASSERT_NE(handle, nullptr);
    board->setApplet(AppletWrapper::create(handle));
    board->appletAttached();
    EXPECT_EQ(board->applet()->handle(), handle);
    EXPECT_EQ(board->features()->count(), 0u);
    EXPECT_EQ(sim.liveCounts().grabbers, 1u);
    // Dropping the board frees the applet's grabber, because the board holds the applet it was
    // given through setApplet.
    board.reset();
    EXPECT_EQ(sim.liveCounts().grabbers, 0u);
}

}  // namespace
