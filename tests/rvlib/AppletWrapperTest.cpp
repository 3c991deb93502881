#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rvlib/AppletProcess.h"
#include "rvlib/AppletWrapper.h"
#include "rvlib/DmaPort.h"
#include "rvlib/RvLibrary.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimRuntime.h"

namespace {

using vaxo::test::failureText;
using vaxo::test::SimRuntime;

// Three processes: two DMA channels and two camera ports, none and one, three and one.
constexpr const char* kThreeProcesses = R"({"processes": [
    {"cameraPorts": 2, "dmas": [{"width": 64, "height": 8}, {"width": 32, "height": 8}]},
    {"cameraPorts": 1, "dmas": []},
    {"cameraPorts": 1, "dmas": [{"width": 16, "height": 8}, {"width": 16, "height": 8},
                                {"width": 16, "height": 8}]}]})";

class AppletWrapperTest : public ::testing::Test {
  protected:
    RvGrabber* loadJson(const std::string& json) {
        return loadFile(sim.writeFile("applets/test.bsx", json));
    }
    RvGrabber* loadFile(const std::string& path) {
        RvGrabber* handle = Rv_InitEx(path.c_str(), 0, 0);
        EXPECT_NE(handle, nullptr) << Rv_getLastErrorNumber(nullptr);
        return handle;
    }
    // Nothing the applets loaded is left in the library.
    void expectAllReleased() const {
        const RvSimLiveCounts counts = sim.liveCounts();
        EXPECT_EQ(counts.grabbers, 0u);
        EXPECT_EQ(counts.memoryHeads, 0u);
        EXPECT_EQ(counts.acquisitionThreads, 0u);
    }

    SimRuntime sim;
};

std::vector<std::int32_t> dmaIds(const AppletProcess& process) {
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < process.dmaPortsMade(); ++i) {
        ids.push_back(process.dmaPort(static_cast<std::int32_t>(i))->dmaId());
    }
    return ids;
}

// The process count: -2070 means one process; a value of -1 with status 0 is a failure whose
// code is 0; a failed count makes no applet, and the grabber is freed rather than leaked.
TEST_F(AppletWrapperTest, ProcessCountDecidesTheProcessesMade) {
    struct Case {
        const char* what;
        const char* json;
        int status;  // targeted read failure of parameter 3070; 1: none
        std::int64_t value;
        std::size_t processes;
        const char* failure;
    } cases[] = {
        {"three", kThreeProcesses, 1, 0, 3, "no exception"},
        {"no 3070",
         R"({"lacksProcessCount": true, "processes": [{"dmas": [{"width": 64, "height": 8}]}, {"dmas": []}]})",
         1, 0, 1, "no exception"},
        {"status 0, two", kThreeProcesses, 0, 2, 2, "no exception"},
        {"status 0, still -1", kThreeProcesses, 0, -1, 0, "AIKException: rv error code: 0"},
        {"failed read", kThreeProcesses, RV_ERR_INVALID_PARAMETER, 3, 0,
         "AIKException: rv error code: -2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearInjections();
        if (c.status != 1)
            sim.failParameterRead(RV_NR_OF_PROCESSES, 0, false, -1, c.status, c.value);
        RvGrabber* handle = loadJson(c.json);
        std::shared_ptr<AppletWrapper> applet;
        EXPECT_EQ(failureText([&] { applet = AppletWrapper::create(handle); }), c.failure);
        if (applet) {
            ASSERT_EQ(applet->processes().size(), c.processes);
            for (std::size_t i = 0; i < c.processes; ++i) {
                EXPECT_EQ(applet->processes()[i]->processIndex(), i);
                EXPECT_EQ(applet->processes()[i]->handle(), handle);
            }
        }
        applet.reset();
        expectAllReleased();
    }
    EXPECT_EQ(sim.liveCounts().reclaimedGrabbers, 0u);
}

// Without parameter 3050, process 0 asks the applet library's "Info"; a process other than 0
// has no channel. No "Info", a negative answer or a file that is no library leave process 0 out.
TEST_F(AppletWrapperTest, DmaCountFallsBackToTheAppletLibrary) {
    struct Case {
        std::string path;
        std::vector<std::uint32_t> processes;  // indices made
        std::vector<std::int32_t> firstDmaIds;
        const char* processZeroCount;
    } cases[] = {
        {SimRuntime::sampleApplet("InfoApplet.dll"), {0, 1}, {0, 1}, "no exception"},
        {SimRuntime::sampleApplet("NoInfoApplet.dll"),
         {1},
         {},
         "runtime_error: Cannot get the number of dma ports"},
        {SimRuntime::sampleApplet("NegativeInfoApplet.dll"),
         {1},
         {},
         "runtime_error: Cannot get the number of dma ports"},
        {sim.writeFile(
             "applets/nodma.bsx",
             R"({"lacksDmaCount": true, "processes": [{"dmas": [{"width": 64, "height": 8}]}, {"dmas": []}]})"),
         {1},
         {},
         "AIKException: Applet dll can not be loaded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto applet = AppletWrapper::create(loadFile(c.path));
        std::vector<std::uint32_t> made;
        for (const auto& process : applet->processes()) made.push_back(process->processIndex());
        EXPECT_EQ(made, c.processes);
        EXPECT_EQ(dmaIds(*applet->processes().front()), c.firstDmaIds);
        EXPECT_EQ(applet->processes().back()->dmaPortCount(), 0);
        const auto processZero = AppletProcess::create(0, applet->handle());
        EXPECT_EQ(failureText([&] { processZero->dmaPortCount(); }), c.processZeroCount);
        const std::vector<std::int64_t> info = sim.lastArguments("Rv_getSystemInformation");
        ASSERT_GE(info.size(), 4u);
        EXPECT_EQ(info[1], RV_INFO_APPLET_FILE);
        EXPECT_EQ(info[3], 0);
        applet.reset();
        expectAllReleased();
    }
}

// The DMA id of a channel fails only with a non-zero status and a negative value; such a channel
// is left out and the others are still made.
TEST_F(AppletWrapperTest, AFailingDmaIdLeavesTheOtherChannels) {
    sim.failParameterRead(RV_DMA_PORT, 2, false, 1, RV_ERR_INVALID_PARAMETER, -5);
    auto applet = AppletWrapper::create(loadJson(kThreeProcesses));
    ASSERT_EQ(applet->processes().size(), 3u);
    EXPECT_EQ(dmaIds(*applet->processes()[0]), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(dmaIds(*applet->processes()[2]), (std::vector<std::int32_t>{2, 4}));

    struct Case {
        int status;
        std::int64_t value;
        const char* result;
    } cases[] = {
        {RV_ERR_INVALID_PARAMETER, -5, "runtime_error: Cannot get dma id"},
        {RV_ERR_INVALID_PARAMETER, 7, "7"},
        {RV_OK, -3, "-3"},
    };
    const auto process = applet->processes()[2];
    for (const auto& c : cases) {
        sim.failParameterRead(RV_DMA_PORT, 2, false, 1, c.status, c.value);
        std::string result;
        const std::string failure =
            failureText([&] { result = std::to_string(process->dmaId(1)); });
        EXPECT_EQ(failure == "no exception" ? result : failure, c.result);
    }
    applet.reset();
    expectAllReleased();
}

TEST_F(AppletWrapperTest, CameraPortsAndTheirFailures) {
    auto applet = AppletWrapper::create(loadJson(kThreeProcesses));
    const auto processes = applet->processes();
    EXPECT_EQ(processes[0]->camPortCount(), 2);
    EXPECT_EQ(processes[2]->camPortCount(), 1);
    EXPECT_EQ(processes[0]->camIndex(1), 1);
    EXPECT_EQ(processes[2]->camIndex(0), 3);  // ports are numbered across the applet
    EXPECT_EQ(failureText([&] { processes[0]->camIndex(2); }),
              "runtime_error: Cannot get cam index");
    sim.failParameterRead(RV_NR_OF_CAMPORTS, 1, true, 0, RV_ERR_NOT_AVAILABLE, 0);
    EXPECT_EQ(failureText([&] { processes[1]->camPortCount(); }),
              "runtime_error: Cannot get the number of cam ports");
    EXPECT_EQ(processes[0]->camPortCount(), 2);
}

TEST_F(AppletWrapperTest, ProcessStartsStopsAndRemakesAllItsPorts) {
    auto applet = AppletWrapper::create(loadJson(kThreeProcesses));
    const auto processes = applet->processes();
    EXPECT_EQ(failureText([&] { processes[1]->startAll(); }), "runtime_error: No dma created!");
    const auto& process = processes[0];
    EXPECT_EQ(process->dmaPort(-1), nullptr);
    EXPECT_EQ(process->dmaPort(2), nullptr);
    ASSERT_NE(process->dmaPort(1), nullptr);
    EXPECT_EQ(process->features()->count(), 0u);

    process->applyCommonParams();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(process->dmaPort(i)->buffers().size(), 5u);
    process->startAll();
    EXPECT_TRUE(process->dmaPort(0)->isRunning());
    EXPECT_TRUE(process->dmaPort(1)->isRunning());
    EXPECT_EQ(sim.liveCounts().acquisitionThreads, 2u);
    process->stopAll();
    EXPECT_EQ(sim.liveCounts().acquisitionThreads, 0u);

    // A process already stopped stays so without a failure.
    EXPECT_EQ(failureText([&] { process->stopAll(); }), "no exception");

    // A port that fails to stop does not keep the ports after it running.
    process->startAll();
    sim.injectFailure("Rv_stopAcquireEx", RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(failureText([&] { process->stopAll(); }),
              "AIKException: rv error code: " + std::to_string(RV_ERR_INVALID_PARAMETER));
    EXPECT_TRUE(process->dmaPort(0)->isRunning());
    EXPECT_FALSE(process->dmaPort(1)->isRunning());
    process->stopAll();
    EXPECT_EQ(sim.liveCounts().acquisitionThreads, 0u);

    // Start is all or nothing: a port without buffers fails it before any port starts.
    process->dmaPort(1)->features()->write("BufferCount", "0");
    EXPECT_EQ(failureText([&] { process->startAll(); }), "AIKException: Acquisistion is not setup");
    EXPECT_FALSE(process->dmaPort(0)->isRunning());
    // A port that fails to start stops again those this start started.
    // (The second port's geometry changed behind its ring, so its start re-makes the ring, and
    // the library refuses that memory.)
    process->dmaPort(1)->features()->write("BufferCount", "5");
    process->dmaPort(1)->setWidth(48);
    sim.injectFailure("Rv_AllocMemHead", RV_ERR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(failureText([&] { process->startAll(); }),
              "AIKException: rv error code: " + std::to_string(RV_ERR_NOT_ENOUGH_MEMORY));
    EXPECT_FALSE(process->dmaPort(0)->isRunning());
    EXPECT_FALSE(process->dmaPort(1)->isRunning());
    EXPECT_EQ(sim.liveCounts().acquisitionThreads, 0u);
}

// Releasing a running applet stops and frees its DMA ports' acquisitions and heads before the
// grabber itself goes.
TEST_F(AppletWrapperTest, ReleaseStopsThePortsThenFreesTheGrabber) {
    RvGrabber* handle = loadJson(kThreeProcesses);
    auto applet = AppletWrapper::create(handle);
    for (const auto& process : applet->processes()) {
        if (process->dmaPortsMade() == 0) continue;
        process->applyCommonParams();
        process->startAll();
    }
    EXPECT_EQ(sim.liveCounts().acquisitionThreads, 5u);
    EXPECT_EQ(sim.liveCounts().memoryHeads, 5u);
    applet.reset();
    expectAllReleased();
    EXPECT_EQ(sim.callCount("Rv_FreeGrabber"), 1);
    EXPECT_EQ(sim.lastArguments("Rv_FreeGrabber").at(0), reinterpret_cast<std::intptr_t>(handle));
    // Every port's calls reached a live grabber: none failed for want of its handle.
    EXPECT_EQ(sim.callCount("Rv_FreeMemHead"), 5);
    EXPECT_NE(Rv_getLastErrorNumber(nullptr), RV_ERR_INVALID_HANDLE);
}

}  // namespace
