/*
 * Loads simulated applets through the frame-grabber API and checks how each load turns out. A
 * failed load returns null and leaves an error that can be read with a null handle. A board holds
 * one applet until that applet is freed. Process, DMA and camera-port counts and numbers follow
 * the applet's description. Applets come as description files written by the fixture helpers, as
 * configuration files that name an applet beside them, or as shared libraries. Each grabber is
 * either freed inside the test or pushed onto grabbers_.
 */
#include <filesystem>
#include <string>

#include "platform/SharedLibrary.h"
#include "tests/sim/SimFixture.h"

namespace vaxo::test {
namespace {

using AppletLoadingTest = SimFixture;

// Reads one integer parameter into a value that starts as in. So in is both the index given to the
// mapping queries and what comes back when a query fails and leaves the value untouched. DMA and
// camera port numbers go through Rv_getParameter. Every other id goes through the typed getter
// with RV_PARAM_INT. For the counts and the mappings, port picks the process.
int32_t processValue(RvGrabber* grabber, int id, unsigned int port, int32_t in, int* status) {
    int32_t value = in;
    *status = id == RV_DMA_PORT || id == RV_CAM_PORT
                  ? Rv_getParameter(grabber, id, &value, port)
                  : Rv_getParameterWithType(grabber, id, &value, port, RV_PARAM_INT);
    return value;
}

// Each case checks the last error right after its own load, so one case's code cannot mask
// another's. The board cases load a valid applet onto indices 3 and 8, which have no board in the
// configuration.
TEST_F(AppletLoadingTest, FailedLoadsReturnNullAndSetTheLastError) {
    const std::string good = writeFile("good.bsx", applet(64, 8, "Gray8"));
    struct Case {
        const char* what;
        std::string path;
        unsigned int board;
        int code;
    } cases[] = {
        {"missing file", root_.path("missing.bsx"), 0, RV_ERR_INVALID_APPLET},
        {"a folder", root_.root(), 0, RV_ERR_INVALID_APPLET},
        {"not JSON", writeFile("text.bsx", "FPGA bitstream"), 0, RV_ERR_INVALID_APPLET},
        {"no processes", writeFile("empty.bsx", R"({"processes": []})"), 0, RV_ERR_INVALID_APPLET},
        {"bad format", writeFile("format.bsx", applet(64, 8, "Gray12")), 0, RV_ERR_INVALID_APPLET},
        {"too wide", writeFile("wide.bsx", applet(5000, 8, "Gray8")), 0, RV_ERR_INVALID_APPLET},
        // Numbers that do not fit their field (found by fuzzing: converting them was undefined).
        {"float width",
         writeFile("float.bsx", R"({"processes": [{"dmas": [{"width": 1e300, "height": 8}]}]})"), 0,
         RV_ERR_INVALID_APPLET},
        {"wide format",
         writeFile(
             "wformat.bsx",
             R"({"processes": [{"dmas": [{"width": 8, "height": 8, "format": 4294967298}]}]})"),
         0, RV_ERR_INVALID_APPLET},
        {"float ports", writeFile("ports.bsx", R"({"processes": [{"cameraPorts": -1e300}]})"), 0,
         RV_ERR_INVALID_APPLET},
        {"over-long path", root_.path(std::string(5000, 'a') + ".bsx"), 0, RV_ERR_INVALID_APPLET},
        // Library headers without a library behind them: the system's loader refuses each.
        {"broken ELF library",
         writeFile("elf.dll",
                   "\x7f"
                   "ELF\2\1\1"),
         0, RV_ERR_INVALID_APPLET},
        {"broken PE library", writeFile("pe.dll", "MZ"), 0, RV_ERR_INVALID_APPLET},
        {"no board 3", good, 3, RV_ERR_INVALID_BOARD},
        {"no board 8", good, 8, RV_ERR_INVALID_BOARD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rv_InitEx(c.path.c_str(), c.board, 0), nullptr) << c.what;
        EXPECT_EQ(Rv_getLastErrorNumber(nullptr), c.code) << c.what;
    }
    // A null path is refused as a bad parameter, not as a bad applet. Freeing a null handle
    // reports an invalid handle.
    EXPECT_EQ(Rv_InitEx(nullptr, 0, 0), nullptr);
    EXPECT_EQ(Rv_getLastErrorNumber(nullptr), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_FreeGrabber(nullptr), RV_ERR_INVALID_HANDLE);
}

// While the first applet is loaded, board 5 refuses a second one with RV_ERR_CANNOT_INIT. Freeing
// makes the old handle invalid, so a repeated free fails, and the board then accepts a new load.
TEST_F(AppletLoadingTest, ABoardTakesOneAppletAtATime) {
    const std::string path = writeFile("one.bsx", applet(64, 8, "Gray8"));
    RvGrabber* first = Rv_InitEx(path.c_str(), 5, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Rv_InitEx(path.c_str(), 5, 0), nullptr);
    EXPECT_EQ(Rv_getLastErrorNumber(nullptr), RV_ERR_CANNOT_INIT);
    EXPECT_EQ(Rv_FreeGrabber(first), RV_OK);
    EXPECT_EQ(Rv_FreeGrabber(first), RV_ERR_INVALID_HANDLE);
    RvGrabber* second = Rv_InitEx(path.c_str(), 5, 0);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(Rv_FreeGrabber(second), RV_OK);
}

TEST_F(AppletLoadingTest, ProcessesDmaChannelsAndCameraPortsAreNumberedAcrossTheApplet) {
    // Numbers run on across processes instead of restarting at zero. Process 0 has camera ports 0
    // and 1 and DMAs 0 and 1. Process 1 has camera port 2 and no DMA. Process 2 has camera port 3
    // and DMA 2.
    RvGrabber* grabber = load(R"({"processes": [
        {"cameraPorts": 2, "dmas": [{"width": 64, "height": 8}, {"width": 32, "height": 8}]},
        {"cameraPorts": 1, "dmas": []},
        {"cameraPorts": 1, "dmas": [{"width": 16, "height": 8, "format": "RGB24"}]}]})");
    // For the two mapping ids, in is the DMA or camera-port index inside process port. A failed
    // case expects in back unchanged: process 0 has no DMA 2, so 2 returns with
    // RV_ERR_INVALID_PARAMETER. The -1 for the process count shows the count overwrites the value.
    struct Case {
        int id;
        unsigned int port;
        int32_t in;
        int32_t value;
        int status;
    } cases[] = {
        {RV_NR_OF_PROCESSES, 0, -1, 3, RV_OK},
        {RV_NR_OF_DMAS, 0, 0, 2, RV_OK},
        {RV_NR_OF_DMAS, 1, 0, 0, RV_OK},
        {RV_NR_OF_DMAS, 2, 0, 1, RV_OK},
        {RV_NR_OF_DMAS, 3, 0, 0, RV_ERR_INVALID_PARAMETER},
        {RV_NR_OF_CAMPORTS, 0, 0, 2, RV_OK},
        {RV_NR_OF_CAMPORTS, 2, 0, 1, RV_OK},
        {RV_DMA_PORT, 0, 1, 1, RV_OK},
        {RV_DMA_PORT, 2, 0, 2, RV_OK},
        {RV_DMA_PORT, 0, 2, 2, RV_ERR_INVALID_PARAMETER},
        {RV_CAM_PORT, 0, 1, 1, RV_OK},
        {RV_CAM_PORT, 1, 0, 2, RV_OK},
        {RV_CAM_PORT, 2, 0, 3, RV_OK},
    };
    for (const auto& c : cases) {
        int status = 0;
        EXPECT_EQ(processValue(grabber, c.id, c.port, c.in, &status), c.value)
            << c.id << " port " << c.port;
        EXPECT_EQ(status, c.status) << c.id << " port " << c.port;
    }
    uint32_t width = 0;
    // RV_WIDTH takes the DMA number across the whole applet, not a process index. DMA 2 is process
    // 2's RGB24 channel of width 16, and there is no DMA 3 among the three.
    EXPECT_EQ(Rv_getParameter(grabber, RV_WIDTH, &width, 2), RV_OK);
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(Rv_getParameter(grabber, RV_WIDTH, &width, 3), RV_ERR_INVALID_PARAMETER);

    char path[256];
    unsigned int length = sizeof path;
    // The reported file must match applet0.bsx under the root exactly. The same query on a null
    // handle reports an invalid handle.
    EXPECT_EQ(Rv_getSystemInformation(grabber, RV_INFO_APPLET_FILE, 0, 0, path, &length), RV_OK);
    EXPECT_EQ(std::string(path), root_.path("applet0.bsx"));
    EXPECT_EQ(Rv_getSystemInformation(nullptr, RV_INFO_APPLET_FILE, 0, 0, path, &length),
              RV_ERR_INVALID_HANDLE);
}

// Each switch removes only its own count. The missing count answers RV_ERR_PARAMETER_NOT_IN_APPLET
// and leaves the starting value (-1 or 0). The other count and the DMA-to-port mapping still
// answer.
TEST_F(AppletLoadingTest, SwitchesRemoveTheProcessAndDmaCounts) {
    RvGrabber* noProcesses = load(R"({"lacksProcessCount": true,
        "processes": [{"dmas": [{"width": 64, "height": 8}]}]})");
    // Board 5 is used because board 0 still holds the first grabber.
    RvGrabber* noDmas = load(R"({"lacksDmaCount": true,
        "processes": [{"dmas": [{"width": 64, "height": 8}]}]})",
                             5);
    int status = 0;
    EXPECT_EQ(processValue(noProcesses, RV_NR_OF_PROCESSES, 0, -1, &status), -1);
    EXPECT_EQ(status, RV_ERR_PARAMETER_NOT_IN_APPLET);
    EXPECT_EQ(processValue(noProcesses, RV_NR_OF_DMAS, 0, 0, &status), 1);
    EXPECT_EQ(status, RV_OK);
    EXPECT_EQ(processValue(noDmas, RV_NR_OF_PROCESSES, 0, -1, &status), 1);
    EXPECT_EQ(status, RV_OK);
    EXPECT_EQ(processValue(noDmas, RV_NR_OF_DMAS, 0, 0, &status), 0);
    EXPECT_EQ(status, RV_ERR_PARAMETER_NOT_IN_APPLET);
    EXPECT_EQ(processValue(noDmas, RV_DMA_PORT, 0, 0, &status), 0);
    EXPECT_EQ(status, RV_OK);
}

TEST_F(AppletLoadingTest, ConfigurationFileLoadsItsAppletAndAppliesItsValues) {
    const std::string data = TempRuntimeRoot::simDataDir() + "/applets/";
    root_.copyIn(data + "DualAreaGray.bsx", "applets/DualAreaGray.bsx");
    root_.copyIn(data + "DualAreaGray320.tcz", "applets/DualAreaGray320.tcz");
    // The .tcz names its applet, which is found beside the configuration file, and sets values per
    // DMA. The reported applet file is the .bsx, not the .tcz.
    RvGrabber* grabber = Rv_InitConfigEx(root_.path("applets/DualAreaGray320.tcz").c_str(), 0, 0);
    ASSERT_NE(grabber, nullptr) << Rv_getLastErrorNumber(nullptr);
    grabbers_.push_back(grabber);

    // The columns are the parameter name, then the expected text on DMA 0 and on DMA 1.
    const char* expected[][3] = {{"Width", "320", "640"},
                                 {"Height", "240", "480"},
                                 {"FrameRate", "60", "30"},
                                 {"ChannelLabel", "left", ""}};
    for (const auto& row : expected) {
        const int id = Rv_getParameterIdByName(grabber, row[0]);
        for (unsigned int dma = 0; dma < 2; ++dma) {
            char value[64];
            int length = sizeof value;
            EXPECT_EQ(Rv_getParameterPropertyEx(grabber, id, RV_PROP_VALUE, dma, value, &length),
                      RV_OK);
            EXPECT_STREQ(value, row[1 + dma]) << row[0] << " dma " << dma;
        }
    }
    char path[256];
    unsigned int length = sizeof path;
    EXPECT_EQ(Rv_getSystemInformation(grabber, RV_INFO_APPLET_FILE, 0, 0, path, &length), RV_OK);
    // The two are compared as filesystem paths, element by element, not as exact strings.
    EXPECT_EQ(std::filesystem::path(path), root_.path("applets/DualAreaGray.bsx"));

    // A Width of 0 makes the whole load fail with RV_ERR_INVALID_VALUE. Board 5 is used because
    // board 0 still holds the grabber above.
    const std::string badValue = writeFile(
        "applets/bad.tcz",
        R"({"applet": "DualAreaGray.bsx", "values": [{"dma": 0, "name": "Width", "value": 0}]})");
    EXPECT_EQ(Rv_InitConfigEx(badValue.c_str(), 5, 0), nullptr);
    EXPECT_EQ(Rv_getLastErrorNumber(nullptr), RV_ERR_INVALID_VALUE);
}

// A configuration file and its applet in a folder whose name is not ASCII: the applet is found
// beside the configuration file, under the path exactly as the client gave the folder.
TEST_F(AppletLoadingTest, ConfigurationFileInAFolderWithANonAsciiNameFindsItsApplet) {
    const std::string data = TempRuntimeRoot::simDataDir() + "/applets/";
    // "café" in the Western code page that Wine uses (on Linux the name is bytes as they are).
    const std::string folder = "applets/caf\xe9";
    root_.copyIn(data + "DualAreaGray.bsx", folder + "/DualAreaGray.bsx");
    root_.copyIn(data + "DualAreaGray320.tcz", folder + "/DualAreaGray320.tcz");
    RvGrabber* grabber = Rv_InitConfigEx(root_.path(folder + "/DualAreaGray320.tcz").c_str(), 0, 0);
    ASSERT_NE(grabber, nullptr) << Rv_getLastErrorNumber(nullptr);
    grabbers_.push_back(grabber);
    char path[512];
    unsigned int length = sizeof path;
    EXPECT_EQ(Rv_getSystemInformation(grabber, RV_INFO_APPLET_FILE, 0, 0, path, &length), RV_OK);
    // The comparison is an exact string match, so the folder name must come back byte for byte as
    // it was given.
    EXPECT_EQ(std::string(path), root_.path(folder + "/DualAreaGray.bsx"));
}

TEST_F(AppletLoadingTest, ShippedSampleAppletsLoad) {
    const std::string folder = TempRuntimeRoot::simDataDir() + "/applets";
    int loaded = 0;
    int shipped = 0;
    // Each sample loads onto board 0 and is freed before the next one, so the board is free again.
    // A failed load gives null, and freeing null only returns an error code.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++shipped;
        const std::string path = entry.path().string();
        // The extension decides between the configuration loader and the applet loader.
        RvGrabber* grabber = entry.path().extension() == ".tcz"
                                 ? Rv_InitConfigEx(path.c_str(), 0, 0)
                                 : Rv_InitEx(path.c_str(), 0, 0);
        EXPECT_NE(grabber, nullptr) << path << ": " << Rv_getLastErrorNumber(nullptr);
        if (grabber != nullptr) ++loaded;
        Rv_FreeGrabber(grabber);
    }
    // Requiring at least six entries keeps an empty folder from passing.
    EXPECT_GE(shipped, 6);
    EXPECT_EQ(loaded, shipped) << "every shipped sample loads";
}

// A shared library without a description of its own is a one-channel 1024 x 1024 Gray8 applet.
TEST_F(AppletLoadingTest, LibraryAppletWithoutDescriptionGetsTheDefault) {
    // The frame-grabber library itself is loaded as an applet. It carries no description, so it
    // gets the default.
    RvGrabber* grabber = Rv_InitEx(TempRuntimeRoot::builtRvlib().c_str(), 0, 0);
    ASSERT_NE(grabber, nullptr) << Rv_getLastErrorNumber(nullptr);
    grabbers_.push_back(grabber);
    int status = 0;
    EXPECT_EQ(processValue(grabber, RV_NR_OF_PROCESSES, 0, -1, &status), 1);
    EXPECT_EQ(processValue(grabber, RV_NR_OF_DMAS, 0, 0, &status), 1);
    uint32_t width = 0, height = 0;
    int32_t format = 0;
    EXPECT_EQ(Rv_getParameter(grabber, RV_WIDTH, &width, 0), RV_OK);
    EXPECT_EQ(Rv_getParameter(grabber, RV_HEIGHT, &height, 0), RV_OK);
    EXPECT_EQ(Rv_getParameter(grabber, RV_FORMAT, &format, 0), RV_OK);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 1024u);
    EXPECT_EQ(format, RV_FORMAT_GRAY);
}

// The sample library applets describe themselves alike (two processes, no DMA count parameter)
// and differ in their "Info" export: the DMA count, none, or a failure.
TEST_F(AppletLoadingTest, LibraryAppletsDescribeThemselvesAndAnswerInfo) {
    struct Case {
        const char* path;
        bool hasInfo;
        int info;
    } cases[] = {
        {RVSIM_INFO_APPLET_PATH, true, 2},
        {RVSIM_NO_INFO_APPLET_PATH, false, 0},
        {RVSIM_NEGATIVE_INFO_APPLET_PATH, true, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Loaded as an applet, each library has the same shape. It has two processes and no DMA
        // count, so the value stays 0. DMA 1 of process 0 is numbered 1 and is 512 wide.
        RvGrabber* grabber = Rv_InitEx(c.path, 0, 0);
        ASSERT_NE(grabber, nullptr) << Rv_getLastErrorNumber(nullptr);
        int status = 0;
        EXPECT_EQ(processValue(grabber, RV_NR_OF_PROCESSES, 0, -1, &status), 2);
        EXPECT_EQ(processValue(grabber, RV_NR_OF_DMAS, 0, 0, &status), 0);
        EXPECT_EQ(status, RV_ERR_PARAMETER_NOT_IN_APPLET);
        EXPECT_EQ(processValue(grabber, RV_DMA_PORT, 0, 1, &status), 1);
        uint32_t width = 0;
        EXPECT_EQ(Rv_getParameter(grabber, RV_WIDTH, &width, 1), RV_OK);
        EXPECT_EQ(width, 512u);
        EXPECT_EQ(Rv_FreeGrabber(grabber), RV_OK);

        // The same file is then opened directly and Info is looked up by name. Whether the pointer
        // exists must match hasInfo. When it does, the call returns the case's number, including
        // -7.
        templates::platform::SharedLibrary applet(c.path, true, true);
        auto info = reinterpret_cast<int (*)(int, int, int, int, int)>(applet.symbol("Info"));
        ASSERT_EQ(info != nullptr, c.hasInfo);
        if (info != nullptr) {
            EXPECT_EQ(info(1872, 0, 0, 0, 0), c.info);
        }
    }
}

}  // namespace
}  // namespace vaxo::test
