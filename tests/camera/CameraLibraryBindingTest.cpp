// The adapter's bindings of the camera libraries: loaded from the runtime root on first use,
// every operation resolved by ordinal, a missing or broken library reported by path.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "camera/EnxLibrary.h"
#include "camera/OcmLibrary.h"
#include "platform/RuntimeRoot.h"
#include "sim/include/rvlib5.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::test::inFreshProcess;
using vaxo::test::setEnvironment;
using vaxo::test::TempRuntimeRoot;

// A runtime root named by VAXODIR5_64 with the frame-grabber library and the default boards
// file; the camera libraries are copied in by the test.
class CameraLibraryBinding : public ::testing::Test {
  protected:
    void SetUp() override {
        if (TempRuntimeRoot::executableImpliesRoot()) {
            GTEST_SKIP() << "the test executable lies below a runtime-root-like folder";
        }
        root_.copyIn(TempRuntimeRoot::simDataDir() + "/share/rvsim/boards.json",
                     "share/rvsim/boards.json");
        setEnvironment("RVSIM_CONFIG", root_.path("share/rvsim/boards.json"));
        setEnvironment("VAXODIR5_64", root_.root());
        // The root lookup and the bindings are process-wide: each case finds its own root and
        // binds from it, as in a process of its own.
        vaxo::templates::platform::forgetRuntimeRoot();
        camera::enxLibrary().unbind();
        camera::ocmLibrary().unbind();
    }
    void copyInCameraLibraries() const {
        root_.copyLibrary(VAXO_TEST_ENXLIB_PATH, "enxlib");
        root_.copyLibrary(VAXO_TEST_GENICAM_PATH, "vaxo_genicam");
    }
    // Neither library binds, and each error begins by naming its path in the root.
    void expectNeitherLibraryBinds() const {
        std::string error;
        EXPECT_FALSE(camera::bindEnxLibrary(&error));
        EXPECT_EQ(error.rfind("The GigE camera library " + root_.libraryPath("enxlib") +
                                  " cannot be loaded: ",
                              0),
                  0u)
            << error;
        EXPECT_FALSE(camera::bindOcmLibrary(&error));
        EXPECT_EQ(error.rfind("The GenICam camera library " + root_.libraryPath("vaxo_genicam") +
                                  " cannot be loaded: ",
                              0),
                  0u)
            << error;
    }

    TempRuntimeRoot root_{TempRuntimeRoot::Contents{false, false, true}};
};

TEST_F(CameraLibraryBinding, GigELibraryBindsFromTheRootAndAnswersThroughItsOrdinals) {
    copyInCameraLibraries();
    std::string error;
    ASSERT_TRUE(camera::bindEnxLibrary(&error)) << error;
    EnxBoardHandle board = nullptr;
    ASSERT_EQ(camera::Enx_initBoard(0, 0, &board), ENX_OK);
    ASSERT_EQ(camera::Enx_discoverCameras(board, -1, 200), ENX_OK);
    ASSERT_EQ(camera::Enx_getCameraCount(board, 0), 1);
    EnxCameraHandle handle = nullptr;
    ASSERT_EQ(camera::Enx_getCameraByIndex(board, 0, 0, &handle), ENX_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(camera::Enx_getCameraInfo(handle)) + 32,
                 "Orvex GC-2450M");
    ASSERT_EQ(camera::Enx_connectCamera(handle), ENX_OK);
    std::int64_t width = 0;
    EXPECT_EQ(camera::Enx_getIntegerValue(handle, "Width", &width), ENX_OK);
    EXPECT_EQ(width, 2448);
    EXPECT_STREQ(camera::Enx_getErrorDescription(ENX_ERR_INVALID_PORT),
                 "The board has no camera port with this index.");
    EXPECT_EQ(camera::Enx_freeBoard(board), ENX_OK);
}

// The GenICam library reaches the frame-grabber library it was linked with; Linux takes the
// module of that name loaded first in the process, so the grabber must come from the one this
// case loads first.
TEST_F(CameraLibraryBinding, GenICamLibraryOpensOnAGrabberOfTheFrameGrabberLibrary) {
    inFreshProcess([this] {
        copyInCameraLibraries();
        ASSERT_EQ(Rv_InitLibraries(nullptr), 0);
        root_.writeFile("applets/cxp.bsx", R"({"name": "Cxp", "processes": [{"cameraPorts": 4}]})");
        RvGrabber* grabber = Rv_InitEx(root_.path("applets/cxp.bsx").c_str(), 1, 0);
        ASSERT_NE(grabber, nullptr) << Rv_getLastErrorNumber(nullptr);

        std::string error;
        ASSERT_TRUE(camera::bindOcmLibrary(&error)) << error;
        OcmLibraryHandle library = nullptr;
        ASSERT_EQ(camera::Ocm_open(grabber, 0, &library), OCM_OK);
        ASSERT_EQ(camera::Ocm_discover(library, 255, 5000, 0), OCM_OK);
        EXPECT_EQ(camera::Ocm_getPortCount(library), 4);
        OcmCameraHandle handle = nullptr;
        ASSERT_EQ(camera::Ocm_getCamera(library, 0, &handle), OCM_OK);
        const OcmCameraInfo* info = camera::Ocm_getCameraInfo(handle);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, "Orvex CX-5000M");
        EXPECT_EQ(camera::Ocm_getCamera(library, 1, &handle), OCM_ERR_NO_CAMERA);
        EXPECT_EQ(camera::Ocm_close(library), OCM_OK);
        Rv_FreeGrabber(grabber);
        Rv_FreeLibraries();
    });
}

// The camera libraries missing from the runtime root: a clear error naming the path, every call
// answers without reaching anything, and a library installed later binds on the next call.
TEST_F(CameraLibraryBinding, MissingLibrariesFailClearlyUntilTheyAreInstalled) {
    expectNeitherLibraryBinds();

    EnxBoardHandle board = nullptr;
    EXPECT_EQ(camera::Enx_initBoard(0, 0, &board), camera::kEnxLibraryNotBound);
    EXPECT_EQ(board, nullptr);
    EXPECT_EQ(camera::Enx_getCameraInfo(nullptr), nullptr);
    EXPECT_STREQ(camera::Enx_getErrorDescription(-1), "The GigE camera library is not loaded.");
    EXPECT_EQ(camera::Enx_sendActionCommand(nullptr, 0, 0xFFFFFFFFu, 1, 2, 3),
              camera::kEnxLibraryNotBound);
    OcmLibraryHandle library = nullptr;
    EXPECT_EQ(camera::Ocm_open(nullptr, 0, &library), camera::kOcmLibraryNotBound);
    EXPECT_EQ(camera::Ocm_getCameraInfo(nullptr), nullptr);
    EXPECT_EQ(camera::Ocm_getPortCount(nullptr), camera::kOcmLibraryNotBound);

    copyInCameraLibraries();
    EXPECT_EQ(camera::Enx_initBoard(0, 0, &board), ENX_OK) << "bound on the next call";
    EXPECT_TRUE(camera::bindEnxLibrary());
    EXPECT_EQ(camera::Enx_freeBoard(board), ENX_OK);
#ifdef _WIN32
    // Windows finds the GenICam library's import of rvlib5.dll among the modules already loaded,
    // not in the library's own folder (as Linux does through its run path): the frame-grabber
    // library comes first, as the adapter has it before any grabber exists.
    ASSERT_EQ(Rv_InitLibraries(nullptr), 0);
#endif
    EXPECT_TRUE(camera::bindOcmLibrary());
#ifdef _WIN32
    Rv_FreeLibraries();
#endif
}

// Many threads make the first call to the unbound GigE library at once, round after round with
// the binding unmade in between: every call reaches the library, none answers "not bound" and
// none finds an operation not yet resolved. The operation called is the last of the table, the
// last one the binding stores. In each round the threads set off apart by delays that shift from
// round to round across the couple of microseconds a binding takes, so that calls keep arriving
// while one of them binds. Whether calls meet a binding at all depends on where the system runs
// the threads, so the rounds come in series, each with threads of its own. In a fresh process,
// so that a crash fails this case alone.
TEST_F(CameraLibraryBinding, FirstCallsFromManyThreadsAtOnceAllReachTheLibrary) {
    copyInCameraLibraries();
    inFreshProcess([] {
        constexpr int kThreads = 4;
        constexpr int kSeries = 64;
        constexpr int kRoundsPerSeries = 1000;
        // Where threads switch slowly (under Wine, a sanitizer) fewer rounds fit in the time.
        const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (int series = 0; series < kSeries && !::testing::Test::HasFailure() &&
                             std::chrono::steady_clock::now() < budget;
             ++series) {
            std::atomic<int> round{-1};     // the round the threads are to call in
            std::atomic<int> called{0};     // threads that called in this round
            std::atomic<bool> over{false};  // no more rounds
            std::vector<std::int32_t> statuses(kThreads, 0);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&, t] {
                    for (int last = -1;;) {
                        int now = round.load();
                        while (now == last && !over.load()) {
                            std::this_thread::yield();
                            now = round.load();
                        }
                        if (over.load()) return;
                        last = now;
                        for (volatile int spin = (t * 251 + now * 37) % 1500; spin > 0;
                             spin = spin - 1) {
                        }
                        statuses[t] = camera::Enx_sendActionCommand(
                            nullptr, 0, ENX_ACTION_ALL_TARGETS, 1, 2, 3);
                        ++called;
                    }
                });
            }
            for (int r = 0; r < kRoundsPerSeries && !::testing::Test::HasFailure(); ++r) {
                camera::enxLibrary().unbind();
                called = 0;
                round = r;
                while (called.load() < kThreads) std::this_thread::yield();
                for (int t = 0; t < kThreads; ++t) {
                    EXPECT_EQ(statuses[t], ENX_ERR_INVALID_HANDLE)
                        << "series " << series << ", round " << r << ", thread " << t
                        << " (not bound: " << camera::kEnxLibraryNotBound << ")";
                }
            }
            over = true;
            for (std::thread& thread : threads) thread.join();
        }
    });
}

TEST_F(CameraLibraryBinding, ALibraryLackingAnOrdinalStaysUnboundAndNamesIt) {
    root_.copyLibrary(VAXO_TEST_PARTIAL_ENXLIB_PATH, "enxlib");
    std::string error;
    EXPECT_FALSE(camera::bindEnxLibrary(&error));
    EXPECT_EQ(error, "The GigE camera library " + root_.libraryPath("enxlib") +
                         " lacks ordinal 44 (Enx_getCameraByIndex).");
    EnxBoardHandle board = nullptr;
    EXPECT_EQ(camera::Enx_initBoard(0, 0, &board), camera::kEnxLibraryNotBound)
        << "no operation of a broken library is called, not even one that resolved";
}

// A file in the library's place that the system cannot load (no image at all, or a library of
// another system): the error names the path, and nothing is bound.
TEST_F(CameraLibraryBinding, AFileThatIsNoLoadableLibraryFailsClearly) {
    for (const char* content : {"not a library",
                                "\x7f"
                                "ELF\2\1\1",
                                "MZ"}) {
        SCOPED_TRACE(content);
        root_.writeFile("bin/" + TempRuntimeRoot::libraryFile("enxlib"), content);
        root_.writeFile("bin/" + TempRuntimeRoot::libraryFile("vaxo_genicam"), content);
        expectNeitherLibraryBinds();
    }
    EnxBoardHandle board = nullptr;
    EXPECT_EQ(camera::Enx_initBoard(0, 0, &board), camera::kEnxLibraryNotBound);
}

}  // namespace
