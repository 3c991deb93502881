// The GenICam kind, against the simulated frame-grabber and GenICam camera libraries.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "camera/OcmCameraConnector.h"
#include "rvlib/AppletWrapper.h"
#include "tests/camera/CameraConnectorFixture.h"

namespace {

using vaxo::test::availableFeatures;
using vaxo::test::failureText;

constexpr const char* kCommandFailed = "AIKException: Command could not be executed. (";

class OcmCameraConnectorTest : public vaxo::test::CameraConnectorFixture<OcmCameraConnector> {
  protected:
    void SetUp() override {
        // Set before the base SetUp runs, so the rig that the base builds has a dispatcher.
        withDispatcher = true;
        CameraConnectorFixture::SetUp();
        // A skipped base leaves no rig to load a board from. TearDown's check of rig covers the
        // same case.
        if (IsSkipped()) return;
        board = rig->loadBoard(1, vaxo::test::kThreePortApplet);
        // Each test gets a new connector that only knows the board and its applet. Sending
        // InitializeCameraConnector is left to the test.
        connector = OcmCameraConnector::create();
        connector->setBoard(board);
        connector->setApplet(board->applet());
    }
    void TearDown() override {
        if (rig) {
            // The connector is released first, so its library handles and camera connections are
            // given back before the live counts are read. Reading the counts first would still see
            // them as held.
            connector.reset();
            const OcmSimLiveCounts live = rig->ocmLive();
            EXPECT_EQ(live.libraryHandles, 0u);
            EXPECT_EQ(live.connectedCameras, 0u);
        }
        CameraConnectorFixture::TearDown();
    }
    // The level 4 records of the connector's logger, one per line.
    std::string warnings() const {
        // Keeps only the connector's level 4 lines and drops everything up to the first '|'. A
        // matching line with no '|' gives npos, and npos + 1 wraps to 0, so the whole line is
        // kept.
        std::string lines;
        std::istringstream log(rig->log());
        std::string line;
        while (std::getline(log, line)) {
            if (line.find(" 4 vaxo.Orvex.CameraConnector thread-id=") != std::string::npos) {
                lines += line.substr(line.find('|') + 1) + "\n";
            }
        }
        return lines;
    }
};

// After initialising, the connector is in NoPorts: only Close and Detect are offered and PortCount
// cannot be read. Discovery is left to Detect, so Ocm_discover has not been called.
TEST_F(OcmCameraConnectorTest, InitializeOpensTheLibraryOnTheGrabber) {
    execute("InitializeCameraConnector");
    EXPECT_EQ(connector->state(), CameraConnector::NoPorts);
    EXPECT_EQ(availableFeatures(features()), "CloseCameraConnector Detect");
    EXPECT_EQ(failureText([&] { read("PortCount"); }),
              "AIKException: Feature could not be read. (Feature is not available.)");
    const auto arguments = rig->ocmLastArguments("Ocm_open");
    // Ocm_open receives the applet's handle, recorded as a 64-bit integer, so the pointer is
    // converted to match.
    EXPECT_EQ(arguments.at(0), reinterpret_cast<std::int64_t>(board->applet()->handle()));
    EXPECT_EQ(arguments.at(1), 0);
    EXPECT_EQ(rig->ocmLive().libraryHandles, 1u);
    EXPECT_EQ(rig->ocmCallCount("Ocm_discover"), 0);
}

// A port whose camera cannot be fetched is left out, with a warning naming the port.
TEST_F(OcmCameraConnectorTest, PortsWithoutCameraAreLeftOutAndLogged) {
    execute("InitializeCameraConnector");
    // Port 1 of the three-port applet fails with -3007 and is dropped, so PortCount is 2. The
    // selection lands on port 0, whose camera is "Cx A".
    execute("Detect");
    EXPECT_EQ(read("PortCount"), "2");
    EXPECT_EQ(connector->state(), CameraConnector::CameraConnected);
    EXPECT_EQ(read("CameraName"), "Cx A");
    EXPECT_EQ(warnings(), "Cannot detect cameras on port 1: ocm error code: -3007\n");
    // Port 1 is not in the list, so selecting it fails instead of choosing a port with no camera.
    EXPECT_EQ(failureText([&] { write("PortIndex", "1"); }),
              "AIKException: Feature could not be written. (Selected port is not available.)");
    const auto discover = rig->ocmLastArguments("Ocm_discover");
    // The first recorded argument of Ocm_discover is skipped; only the other three are compared.
    EXPECT_EQ(std::vector<std::int64_t>(discover.begin() + 1, discover.end()),
              (std::vector<std::int64_t>{255, 5000, 0}));
    // Both ports that were kept hold a connected camera.
    EXPECT_EQ(rig->ocmCamera(1, 0, 0).connected, 1);
    EXPECT_EQ(rig->ocmCamera(1, 2, 0).connected, 1);
}

TEST_F(OcmCameraConnectorTest, CameraWithoutNameIsLeftOut) {
    execute("InitializeCameraConnector");
    // Port 1 fails on every Detect, so each round appends its warning and then the warning for the
    // current case on port 2. The expected log therefore grows by two lines per round.
    const std::string portOne = "Cannot detect cameras on port 1: ocm error code: -3007\n";
    struct Case {
        int fault;
        const char* warning;
    } cases[] = {
        {OCMSIM_FAULT_NULL_NAME, "Cannot detect cameras on port 2: Cam info is not defined\n"},
        {OCMSIM_FAULT_NULL_ID, "Cannot detect cameras on port 2: Cam info is not defined\n"},
        {OCMSIM_FAULT_NO_INFO, "Cannot detect cameras on port 2: Cam info is not defined\n"},
        {OCMSIM_FAULT_CANNOT_CONNECT, "Cannot detect cameras on port 2: ocm error code: -3008\n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        // A fault stays on port 2's camera until the next case overwrites it.
        rig->ocmSetCameraFault(1, 2, 0, c.fault);
        execute("Detect");
        expected += portOne + c.warning;
        EXPECT_EQ(warnings(), expected);
        // Only port 0 is left. Port 2's camera is not connected in any case, including the one
        // where connecting itself fails.
        EXPECT_EQ(read("PortCount"), "1");
        EXPECT_EQ(rig->ocmCamera(1, 2, 0).connected, 0);
    }
    // The selected port 0 left out while port 2 comes back: the selection names no port, so
    // the host is left to pick one, and the camera that was there is no longer named.
    rig->ocmSetCameraFault(1, 2, 0, OCMSIM_FAULT_NONE);
    // Port 2 is healthy again and port 0's camera loses its name, which takes away the port that
    // was selected.
    rig->ocmSetCameraFault(1, 0, 0, OCMSIM_FAULT_NULL_NAME);
    execute("Detect");
    // PortsFound means ports exist but none is selected. The camera features come back only after
    // PortIndex is written.
    EXPECT_EQ(connector->state(), CameraConnector::PortsFound);
    EXPECT_EQ(availableFeatures(features()), "CloseCameraConnector Detect PortIndex PortCount");
    // Port 2 is now the only kept port and can be selected, and its camera is named "Cx C".
    write("PortIndex", "2");
    EXPECT_EQ(read("CameraName"), "Cx C");
}

// Start and stop succeed and call nothing: the library streams on its own.
TEST_F(OcmCameraConnectorTest, StartCallsNothing) {
    execute("InitializeCameraConnector");
    execute("Detect");
    // Every library entry point the simulation counts. Each count is taken before Start and Stop
    // and compared afterwards, naming the operation on a mismatch.
    const char* operations[] = {"Ocm_open",
                                "Ocm_close",
                                "Ocm_discover",
                                "Ocm_getPortCount",
                                "Ocm_getCamera",
                                "Ocm_getCameraInfo",
                                "Ocm_connectCamera",
                                "Ocm_executeCommand",
                                "Ocm_setIntegerValue",
                                "Ocm_setBooleanValue",
                                "Ocm_setStringValue"};
    std::vector<std::int64_t> before;
    for (const char* operation : operations) before.push_back(rig->ocmCallCount(operation));
    execute("StartAcquisition");
    execute("StopAcquisition");
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(rig->ocmCallCount(operations[i]), before[i]) << operations[i];
    }
}

// Every "Detect" discovers anew and rebuilds every port.
TEST_F(OcmCameraConnectorTest, TwoDetectsRebuildThePorts) {
    execute("InitializeCameraConnector");
    execute("Detect");
    execute("Detect");
    // Each Detect calls discover and getPortCount once, and getCamera once per port of the
    // three-port applet: 2 × 3 = 6.
    EXPECT_EQ(rig->ocmCallCount("Ocm_discover"), 2);
    EXPECT_EQ(rig->ocmCallCount("Ocm_getPortCount"), 2);
    EXPECT_EQ(rig->ocmCallCount("Ocm_getCamera"), 6);
    // Port 0's camera is connected again on the second Detect. Only two cameras stay live, so
    // connections from the first Detect are not kept alongside the new ones.
    EXPECT_EQ(rig->ocmCamera(1, 0, 0).connectCalls, 2u);
    EXPECT_EQ(connector->state(), CameraConnector::CameraConnected);
    EXPECT_EQ(read("CameraName"), "Cx A");
    EXPECT_EQ(rig->ocmLive().connectedCameras, 2u);
}

// Failures of the library: a clear error each; features of the former state that stay
// available do not reach a released port or camera.
TEST_F(OcmCameraConnectorTest, LibraryFailuresAreReported) {
    // With Ocm_open failing, the connector stays NotInitialized and holds no library handle.
    rig->ocmInjectFailure("Ocm_open", OCM_ERR_OPEN_FAILED);
    EXPECT_EQ(failureText([&] { execute("InitializeCameraConnector"); }),
              std::string(kCommandFailed) + "ocm error code: -3003)");
    EXPECT_EQ(connector->state(), CameraConnector::NotInitialized);
    EXPECT_EQ(rig->ocmLive().libraryHandles, 0u);
    // Direct calls before the library is open.
    EXPECT_EQ(failureText([&] { connector->detect(); }),
              "AIKException: Camera connector is not initialized.");
    EXPECT_EQ(failureText([&] { connector->close(); }),
              "AIKException: Camera connector is not initialized");
    execute("InitializeCameraConnector");
    execute("Detect");
    // Gain is chosen as the camera feature here so that it can be read after the library failures
    // below.
    write("CameraFeatureKey", "Gain");
    rig->ocmInjectFailure("Ocm_discover", OCM_ERR_DISCOVERY_FAILED);
    EXPECT_EQ(failureText([&] { execute("Detect"); }),
              std::string(kCommandFailed) + "ocm error code: -3006)");
    // A failed discovery keeps the state, and with it the camera features. The ports are gone, so
    // reads report the camera as missing and start and stop reject port index 0.
    EXPECT_EQ(connector->state(), CameraConnector::CameraConnected);
    EXPECT_EQ(failureText([&] { read("CameraIntValue"); }),
              "AIKException: Feature could not be read. (The selected camera no longer exists.)");
    EXPECT_EQ(
        failureText([&] { execute("StartAcquisition"); }),
        std::string(kCommandFailed) + "Cannot start aquisition: camera port index (0) is invalid)");
    EXPECT_EQ(
        failureText([&] { execute("StopAcquisition"); }),
        std::string(kCommandFailed) + "Cannot stop aquisition: camera port index (0) is invalid)");
    // A negative port count is the library's failure, not a board without ports.
    rig->ocmInjectFailure("Ocm_getPortCount", OCM_ERR_INTERNAL);
    // The test expects the Detect after this one to succeed, with Gain still selected and reading
    // 5.
    EXPECT_EQ(failureText([&] { execute("Detect"); }),
              std::string(kCommandFailed) + "ocm error code: -3018)");
    execute("Detect");
    EXPECT_EQ(read("CameraIntValue"), "5");
    // Closing returns to the initial feature set and releases the library handle.
    execute("CloseCameraConnector");
    EXPECT_EQ(availableFeatures(features()), "InitializeCameraConnector");
    EXPECT_EQ(rig->ocmLive().libraryHandles, 0u);
}

TEST_F(OcmCameraConnectorTest, InitializeWithoutApplet) {
    // Replaces the fixture's connector with one that has a board but no applet. Initialising fails
    // before Ocm_open is called.
    connector = OcmCameraConnector::create();
    connector->setBoard(board);
    EXPECT_EQ(failureText([&] { execute("InitializeCameraConnector"); }),
              std::string(kCommandFailed) + "No applet is loaded!)");
    EXPECT_EQ(rig->ocmCallCount("Ocm_open"), 0);
}

// The connector's level 1 records: facts and every state of the chain, nearest first.
TEST_F(OcmCameraConnectorTest, StateChangesAreTracedAtLevelOne) {
    execute("InitializeCameraConnector");
    execute("Detect");
    std::string records;
    std::istringstream log(rig->log());
    std::string line;
    while (std::getline(log, line)) {
        // Keeps the level 1 records written from camera/CameraConnector. The expected list is
        // compared whole, so any added, dropped or reordered state update changes it.
        if (line.find(" 1 vaxo.Orvex.CameraConnector source-file=camera/CameraConnector,") ==
            std::string::npos) {
            continue;
        }
        records += line.substr(line.find('|') + 1) + "\n";
    }
    // Construction, initialise (no ports yet), then "Detect".
    EXPECT_EQ(records,
              "Connector update state : 1\n"
              "Connector State (found ports): 0\n"
              "Connector update state : 0\n"
              "Connector update state : 1\n"
              "Connector State (found ports): 2\n"
              "Connector State (found cameras): 1\n"
              "Connector update state : 7\n"
              "Connector update state : 4\n"
              "Connector update state : 5\n"
              "Connector update state : 2\n"
              "Connector update state : 3\n"
              "Connector update state : 0\n"
              "Connector update state : 1\n");
}

// Uses no fixture, so it can build its own rig without the GenICam library.
class OcmLibraryMissingTest : public ::testing::Test {};

TEST_F(OcmLibraryMissingTest, InitializeFailsWithTheLibraryPath) {
    // Skips when the rig cannot be used from where the test binary sits.
    if (vaxo::test::SimCameraRig::unusable()) GTEST_SKIP() << "below a bin/lib folder";
    vaxo::test::SimCameraRig::Options options;
    options.boards = vaxo::test::cameraBoards();
    // With genicam off, vaxo_genicam cannot be loaded, and the error is expected to name its path
    // under the rig's root.
    options.genicam = false;
    vaxo::test::SimCameraRig rig(options);
    auto board = rig.loadBoard(1, vaxo::test::kThreePortApplet);
    auto connector = OcmCameraConnector::create();
    connector->setBoard(board);
    connector->setApplet(board->applet());
    const std::string text =
        failureText([&] { connector->features()->execute("InitializeCameraConnector"); });
    const std::string expected = std::string(kCommandFailed) + "The GenICam camera library " +
                                 rig.root().libraryPath("vaxo_genicam") + " cannot be loaded: ";
    // Only the prefix is compared, since whatever follows the colon is not checked. The whole text
    // is printed on failure.
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    // A failed load leaves the connector NotInitialized.
    EXPECT_EQ(connector->state(), CameraConnector::NotInitialized);
}

}  // namespace
