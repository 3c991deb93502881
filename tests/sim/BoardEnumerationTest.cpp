/*
 * Checks the boards and system information that the frame-grabber library reads from its
 * configuration file. It covers board types and names by index, and text answers that report the
 * size they need. It also covers nested initialisation counts, and the rereading of RVSIM_CONFIG
 * on the outermost initialisation, where malformed files are refused. The fixture holds one
 * initialisation of its own, so tests that need a fresh read release it first.
 */
#include <string>

#include "platform/SharedLibrary.h"
#include "tests/sim/SimFixture.h"
#include "tests/support/ProcessEnvironment.h"

namespace vaxo::test {
namespace {

using BoardEnumerationTest = SimFixture;

// The zeroed buffer turns a failed query into an empty string. The status goes out separately.
std::string information(RvGrabber* grabber, int selector, int argument, int* status) {
    char buffer[256] = {};
    unsigned int length = sizeof buffer;
    *status = Rv_getSystemInformation(grabber, selector, 0, argument, buffer, &length);
    return buffer;
}

TEST_F(BoardEnumerationTest, BoardsComeFromTheConfigurationFile) {
    // Only indices 0 and 5 have boards. Every other index gives -1, and so does index 8, past the
    // table.
    const int expected[8] = {2897, -1, -1, -1, -1, 1873, -1, -1};
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(Rv_getBoardType(index), expected[index]) << "board " << index;
    }
    EXPECT_EQ(Rv_getBoardType(8), -1);
    // The second argument picks the short name (1) or the full name (0). An unknown type gives
    // null.
    EXPECT_STREQ(Rv_getBoardNameByType(1873, 1), "VX-CXP4");
    EXPECT_STREQ(Rv_getBoardNameByType(1873, 0), "Orvex VX-CXP Quad");
    EXPECT_EQ(Rv_getBoardNameByType(1234, 1), nullptr);

    int status = 0;
    EXPECT_EQ(information(nullptr, RV_INFO_BOARD_INFORMATION, 5, &status),
              "Orvex VX-CXP Quad, serial 10000517");
    EXPECT_EQ(status, RV_OK);
    EXPECT_EQ(information(nullptr, RV_INFO_BOARD_INFORMATION, 3, &status), "");
    EXPECT_EQ(status, RV_ERR_INVALID_BOARD);
    EXPECT_EQ(information(nullptr, RV_INFO_TIMESTAMP_FREQUENCY, 0, &status), "250000000");
    EXPECT_EQ(status, RV_OK);
    EXPECT_EQ(information(nullptr, 4711, 0, &status), "");
    EXPECT_EQ(status, RV_ERR_INVALID_PARAMETER);
}

TEST_F(BoardEnumerationTest, TextThatDoesNotFitIsRefusedWithTheSizeNeeded) {
    char buffer[16];
    // 9 bytes cannot hold nine digits plus their terminator. So the call fails and writes the 10
    // it needs into length. The retry with that length succeeds and leaves 10.
    unsigned int length = 9;
    EXPECT_EQ(Rv_getSystemInformation(nullptr, RV_INFO_TIMESTAMP_FREQUENCY, 0, 0, buffer, &length),
              RV_ERR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(Rv_getSystemInformation(nullptr, RV_INFO_TIMESTAMP_FREQUENCY, 0, 0, buffer, &length),
              RV_OK);
    EXPECT_STREQ(buffer, "250000000");
    EXPECT_EQ(length, 10u);
}

// Initialisation is counted. The fixture's call plus this one make two, and only the release that
// brings the count to zero drops the grabber.
TEST_F(BoardEnumerationTest, NestedInitialisationKeepsStateUntilTheOutermostRelease) {
    RvGrabber* grabber = load(applet(64, 8, "Gray8"));
    EXPECT_EQ(Rv_InitLibraries(nullptr), RV_OK);
    Rv_FreeLibraries();
    EXPECT_EQ(Rv_getLastErrorNumber(grabber), 0);  // still loaded

    Rv_FreeLibraries();  // the fixture's own initialisation: the grabber goes
    EXPECT_EQ(Rv_getLastErrorNumber(grabber), RV_ERR_INVALID_HANDLE);
    // The handle is already gone, so it is taken off grabbers_ before anything frees it again.
    grabbers_.clear();
    Rv_FreeLibraries();  // unbalanced release: tolerated
    // Restores the one level of initialisation the fixture held at the start.
    EXPECT_EQ(Rv_InitLibraries(nullptr), RV_OK);
}

TEST_F(BoardEnumerationTest, OutermostInitialisationRereadsTheConfiguration) {
    // Releases the fixture's initialisation, so the next one is outermost and reads RVSIM_CONFIG
    // again.
    Rv_FreeLibraries();
    setEnvironment("RVSIM_CONFIG", writeFile("broken.json", "{\"boards\": [ {\"index\": 9"));
    // A truncated file fails initialisation and leaves no board at all.
    EXPECT_EQ(Rv_InitLibraries(nullptr), RV_ERR_CANNOT_INIT);
    EXPECT_EQ(Rv_getBoardType(0), -1);
    Rv_FreeLibraries();

    setEnvironment(
        "RVSIM_CONFIG",
        writeFile("one.json", R"({"boards": [{"index": 2, "type": 30016, "name": "X"}]})"));
    EXPECT_EQ(Rv_InitLibraries(nullptr), RV_OK);
    EXPECT_EQ(Rv_getBoardType(0), -1);
    EXPECT_EQ(Rv_getBoardType(2), 30016);
    EXPECT_STREQ(Rv_getBoardNameByType(30016, 1), "X");
}

// Numbers that do not fit their field (found by fuzzing the parser: converting them was undefined)
// make the file malformed.
TEST_F(BoardEnumerationTest, NumbersOutsideTheirFieldMakeTheFileMalformed) {
    for (const char* boards : {R"({"boards": [{"index": 1e300, "type": 30016, "name": "X"}]})",
                               R"({"boards": [{"index": 2, "type": 1.5e10, "name": "X"}]})",
                               R"({"boards": [{"index": 4294967298, "type": 30016, "name": "X"}]})",
                               R"({"timestampFrequency": -1e300, "boards": []})"}) {
        Rv_FreeLibraries();
        setEnvironment("RVSIM_CONFIG", writeFile("numbers.json", boards));
        EXPECT_EQ(Rv_InitLibraries(nullptr), RV_ERR_CANNOT_INIT) << boards;
        // Index 2 is named in the second file, so this checks that no board survives from a file
        // that was only partly read.
        EXPECT_EQ(Rv_getBoardType(2), -1) << boards;
    }
}

// Without RVSIM_CONFIG a library copied into a runtime root reads <root>/share/rvsim/boards.json.
TEST(DefaultConfiguration, IsReadBesideTheLibrary) {
    // With RVSIM_CONFIG unset, the copied library falls back to share/rvsim/boards.json under its
    // own root, which defines only board 3.
    unsetEnvironment("RVSIM_CONFIG");
    TempRuntimeRoot root({.rvlib = true});
    root.writeFile("share/rvsim/boards.json",
                   R"({"boards": [{"index": 3, "type": 2898, "name": "Orvex VX-GEV Dual"}]})");
    // Kept loaded, as clients keep it: the library's process-wide state lives until exit.
    templates::platform::SharedLibrary library(root.libraryPath("rvlib5"), false, true);
    ASSERT_NE(library.handle(), nullptr) << library.errorText();
    // The function is resolved by name from the copy, not from the linked library.
    auto getBoardType = reinterpret_cast<int (*)(int)>(library.symbol("Rv_getBoardType"));
    ASSERT_NE(getBoardType, nullptr);
    EXPECT_EQ(getBoardType(3), 2898);
    EXPECT_EQ(getBoardType(0), -1);
}

}  // namespace
}  // namespace vaxo::test
