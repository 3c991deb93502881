// The connector's state machine and the GigE kind, against the simulated frame-grabber and GigE
// camera libraries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/CamPort.h"
#include "camera/ConnectionStrategy.h"
#include "camera/DetectedConnection.h"
#include "camera/EnxCameraConnector.h"
#include "camera/EnxLibrary.h"
#include "camera/NoConnection.h"
#include "rvlib/BoardWrapper.h"
#include "sim/include/rvlib5.h"
#include "tests/camera/CameraTestBoards.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimCameraRig.h"

namespace {

using vaxo::test::availableFeatures;
using vaxo::test::executeFeature;
using vaxo::test::failureText;
using vaxo::test::isAvailable;
using vaxo::test::readFeature;
using vaxo::test::SimCameraRig;
using vaxo::test::writeFeature;

// The exact texts the host gets on reading a feature or executing a command that the connector's
// current state does not offer; cases compare them whole.
constexpr const char* kNotAvailableRead =
    "AIKException: Feature could not be read. (Feature is not available.)";
constexpr const char* kNotAvailableExecute =
    "AIKException: Command could not be executed. (Feature is not available.)";

// Each case builds its own simulated rig from options(), which a subclass may override.
// makeConnector then loads board 0 and binds a GigE connector to it. TearDown checks the rig's
// live counts after releasing connector and board, so any board, camera handle or connection left
// behind fails the case.
class EnxCameraConnectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (SimCameraRig::unusable())
            GTEST_SKIP() << "the test executable lies below a bin/lib folder";
        rig = std::make_unique<SimCameraRig>(options());
    }
    void TearDown() override {
        // The connector goes first, then the board, and both before the live counts are read,
        // because releasing the connector is what disconnects cameras and frees handles
        // (DestructionDisconnectsAndClosesTheBoard counts the calls).
        connector.reset();
        board.reset();
        // rig stays null when SetUp skipped the case, so the live-count checks are guarded.
        if (rig) {
            // Nothing the connector opened outlives it.
            const EnxSimLiveCounts live = rig->enxLive();
            EXPECT_EQ(live.boards, 0u);
            EXPECT_EQ(live.cameraHandles, 0u);
            EXPECT_EQ(live.connectedCameras, 0u);
        }
        rig.reset();
    }
    // Virtual so that EnxLibraryMissingTest can start from the same boards and change a single
    // option.
    virtual SimCameraRig::Options options() const {
        SimCameraRig::Options result;
        result.boards = vaxo::test::cameraBoards();
        return result;
    }
    // A connector for board 0 with the applet loaded.
    void makeConnector(const char* applet = vaxo::test::kFourPortApplet) {
        // The board is loaded before the connector exists, because setApplet takes the board's
        // applet; a connector without an applet fails initialise, as
        // InitializeWithoutAppletClosesTheBoardAgain shows.
        board = rig->loadBoard(0, applet);
        connector = EnxCameraConnector::create();
        connector->setBoard(board);
        connector->setApplet(board->applet());
    }
    void initialize() { executeFeature(features(), "InitializeCameraConnector"); }
    void detect() { executeFeature(features(), "Detect"); }
    const FeatureContainer& features() const { return *connector->features(); }
    std::string read(const std::string& name) const { return readFeature(features(), name); }
    template <typename Call>
    std::string failure(Call call) const {
        return failureText(call);
    }

    std::unique_ptr<SimCameraRig> rig;
    std::shared_ptr<BoardWrapper> board;
    std::shared_ptr<EnxCameraConnector> connector;
};

// The connector's ten features in order with their descriptions, then the configurator's seven
// and the action commands' nine; of all of them a fresh connector offers only initialise.
TEST_F(EnxCameraConnectorTest, FreshConnectorOffersOnlyInitialize) {
    makeConnector();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"InitializeCameraConnector",
         "This function must be called prior to any other function call to the connector."},
        {"CloseCameraConnector",
         "This function must be called after no function of the connector is needed anymore."},
        {"Detect", "This function detects cameras."},
        {"StartAcquisition", "This function starts the acquisition on the camera."},
        {"StopAcquisition", "This function stops the acquisition on the camera."},
        {"CameraCount", "Number of the detected/connected cameras on the selected port."},
        {"CameraIndex", "Selects a camera for further actions."},
        {"CameraName", "Name of the selected camera."},
        {"PortIndex", "Selects a port for further actions."},
        {"PortCount", "Number of the available ports."},
        {"CameraFeatureKey", "Parameter name for future access."},
        {"CameraStringValue", "This feature is for string parameter access."},
        {"CameraIntValue", "This feature is for int parameter access."},
        {"CameraFloatValue", "This feature is for float parameter access."},
        {"CameraBooleanValue", "This feature is for bool parameter access."},
        {"CameraEnumerationValue", "This feature is for enum parameter access."},
        {"CameraCommand", "This feature is for command access."},
        {"EnxActionCommand_DeviceKeyLocal", "Device Key of the command"},
        {"EnxActionCommand_GroupKeyLocal", "Group Key of the command"},
        {"EnxActionCommand_GroupMaskLocal", "Group Mask of the command"},
        {"EnxActionCommand_Send", "Sends an ACTION command over selected port"},
        {"EnxActionCommand_DeviceKeyRemote", "Device Key of the command"},
        {"EnxActionCommand_GroupKeyRemote", "Group Key of the command"},
        {"EnxActionCommand_GroupMaskRemote", "Group Mask of the command"},
        {"EnxActionCommand_GroupIndexRemote", "Group index of the command"},
        {"EnxActionCommand_ApplyGroupRemote",
         "Applies the group configuration for the remote device."},
    };
    // ASSERT rather than EXPECT: if a feature were added or lost, the loop below would index past
    // expected or leave features unchecked.
    ASSERT_EQ(features().count(), expected.size());
    for (unsigned i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(features().getName(i), expected[i].first);
        // Attribute 1 of each feature is compared with the description text the host shows.
        EXPECT_EQ(features().getAttr(expected[i].first, 1), expected[i].second);
    }
    EXPECT_EQ(availableFeatures(features()), "InitializeCameraConnector");
    EXPECT_EQ(connector->state(), CameraConnector::NotInitialized);
    EXPECT_EQ(failure([&] { read("PortCount"); }), kNotAvailableRead);
    EXPECT_EQ(failure([&] { detect(); }), kNotAvailableExecute);
    // Type codes and flags the host sees.
    EXPECT_EQ(features().getType("CameraCount"), 2);
    EXPECT_EQ(features().getType("CameraName"), 6);
    EXPECT_EQ(features().getType("Detect"), 4);
    // Attribute 3 is "True" for the selector CameraIndex and "False" for the count PortCount.
    EXPECT_EQ(features().getAttr("CameraIndex", 3), "True");
    EXPECT_EQ(features().getAttr("PortCount", 3), "False");
    // Creating the connector and listing its features opens no board; only the initialise command
    // reaches Enx_initBoard.
    EXPECT_EQ(rig->enxCallCount("Enx_initBoard"), 0);
}

TEST_F(EnxCameraConnectorTest, InitializeOnABoardWithoutCameraPortsGivesNoPorts) {
    makeConnector(vaxo::test::kNoPortApplet);
    initialize();
    EXPECT_EQ(connector->state(), CameraConnector::NoPorts);
    EXPECT_EQ(availableFeatures(features()), "CloseCameraConnector Detect");
    EXPECT_EQ(failure([&] { read("PortIndex"); }), kNotAvailableRead);
    EXPECT_EQ(failure([&] { initialize(); }), kNotAvailableExecute);
    // Initialise passes board index 0 and zero flags even when the applet has no camera ports.
    EXPECT_EQ(rig->enxLastArguments("Enx_initBoard").at(0), 0);  // the board index
    EXPECT_EQ(rig->enxLastArguments("Enx_initBoard").at(1), 0);  // flags
    // Detect stays available in NoPorts but searches nothing: no discovery call, and the state
    // does not move.
    detect();
    EXPECT_EQ(rig->enxCallCount("Enx_discoverCameras"), 0);
    EXPECT_EQ(connector->state(), CameraConnector::NoPorts);
}

// Host writes of "PortIndex" and "CameraIndex" re-evaluate the state from a clean slate.
TEST_F(EnxCameraConnectorTest, SelectionChoosesTheState) {
    makeConnector();
    initialize();
    EXPECT_EQ(connector->state(), CameraConnector::PortSelected);  // no camera before Detect
    EXPECT_EQ(read("PortCount"), "4");
    EXPECT_EQ(read("CameraCount"), "0");
    detect();
    const std::string base = "CloseCameraConnector Detect";
    const std::string withCount = base + " CameraCount CameraIndex";
    const std::string allConnector =
        "CloseCameraConnector Detect StartAcquisition StopAcquisition CameraCount CameraIndex "
        "CameraName PortIndex PortCount";
    // The cases run in order, each on the state the previous one left. Port 2 has no camera,
    // giving PortSelected with count 0. Port 1 connects one of its three cameras, giving
    // CameraConnected with count 1. Camera index 1 on that port has no connected camera, giving
    // CameraIndexInvalid. Index 0 returns to CameraConnected.
    struct Case {
        const char* feature;
        const char* value;
        CameraConnector::State state;
        const char* available;  // the connector's own available features
        const char* cameraCount;
    } cases[] = {
        {"PortIndex", "2", CameraConnector::PortSelected,
         "CloseCameraConnector Detect CameraCount CameraIndex PortIndex PortCount", "0"},
        {"PortIndex", "1", CameraConnector::CameraConnected, allConnector.c_str(), "1"},
        {"CameraIndex", "1", CameraConnector::CameraIndexInvalid,
         "CloseCameraConnector Detect CameraCount CameraIndex PortIndex PortCount", "1"},
        {"CameraIndex", "0", CameraConnector::CameraConnected, allConnector.c_str(), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " = " + c.value);
        writeFeature(features(), c.feature, c.value);
        EXPECT_EQ(connector->state(), static_cast<std::uint32_t>(c.state));
        std::string own;
        // Indices 0 to 9 are the connector's own ten features; the configurator and action command
        // features come after them and are checked through CameraIntValue and
        // EnxActionCommand_Send below.
        for (unsigned i = 0; i < 10; ++i) {
            auto feature = features().getFeature(i);
            if (!feature->isAvailable()) continue;
            if (!own.empty()) own += ' ';
            own += feature->getName();
        }
        EXPECT_EQ(own, c.available);
        if (c.cameraCount != nullptr) {
            EXPECT_EQ(read("CameraCount"), c.cameraCount);
        } else {
            EXPECT_EQ(failure([&] { read("CameraCount"); }), kNotAvailableRead);
        }
        const bool connected = c.state == CameraConnector::CameraConnected;
        // The configurator and action command features follow the state: available only in
        // CameraConnected.
        EXPECT_EQ(isAvailable(features(), "CameraIntValue"), connected);
        EXPECT_EQ(isAvailable(features(), "EnxActionCommand_Send"), connected);
    }
    // After the cases, port 1 and camera 0 are selected, and the camera kept there is Lynx B0, the
    // first one the boards file lists on port 1.
    EXPECT_EQ(read("CameraName"), "Lynx B0");
    EXPECT_EQ(read("PortIndex"), "1");
    // A text that does not parse is refused and changes nothing.
    EXPECT_EQ(failure([&] { writeFeature(features(), "PortIndex", "two"); }),
              "AIKException: Feature could not be written. (Cannot parse char array to a number "
              "value)");
    // The refused write left the earlier selection of port 1 and its connection intact.
    EXPECT_EQ(read("PortIndex"), "1");
    EXPECT_EQ(connector->state(), CameraConnector::CameraConnected);
}

// Of three cameras on a port only the first that can be fetched and connected is kept; the
// others are neither connected nor left with a handle.
TEST_F(EnxCameraConnectorTest, OnlyTheFirstUsableCameraOfAPortIsConnected) {
    // Three faults on camera 0 of port 1. Without a fault that camera is kept. If it cannot be
    // fetched or refuses the connection, the next one, camera 1 (Lynx B1), is kept.
    struct Case {
        const char* what;
        int fault;  // of camera 0 on port 1
        unsigned connected;
    } cases[] = {
        {"all usable", ENXSIM_FAULT_NONE, 0},
        {"camera 0 cannot be fetched", ENXSIM_FAULT_CANNOT_FETCH, 1},
        {"camera 0 refuses the connection", ENXSIM_FAULT_CANNOT_CONNECT, 1},
    };
    makeConnector();
    initialize();
    writeFeature(features(), "PortIndex", "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fault stays set until the next case replaces it, and each detect searches every port
        // again, so each case sees only its own fault.
        rig->enxSetCameraFault(0, 1, 0, c.fault);
        detect();
        EXPECT_EQ(connector->state(), CameraConnector::CameraConnected);
        EXPECT_EQ(read("CameraCount"), "1");
        EXPECT_EQ(read("CameraName"), "Lynx B" + std::to_string(c.connected));
        // Cameras 0 to 2 are the three the boards file places on port 1; only the kept one is both
        // fetched and connected.
        for (unsigned camera = 0; camera < 3; ++camera) {
            const EnxSimCameraState state = rig->enxCamera(0, 1, camera);
            EXPECT_EQ(state.connected, camera == c.connected ? 1 : 0) << camera;
            EXPECT_EQ(state.fetched, camera == c.connected ? 1 : 0) << camera;
        }
        // Ports 0, 1 and 3 have a camera each.
        EXPECT_EQ(rig->enxLive().connectedCameras, 3u);
        // Handles match connected cameras: a camera passed over on port 1 leaves no handle behind.
        EXPECT_EQ(rig->enxLive().cameraHandles, 3u);
    }
}

// Every "Detect" disconnects a port's camera before it searches the port again, and discovers
// once per port.
TEST_F(EnxCameraConnectorTest, DetectDisconnectsBeforeSearchingAgain) {
    makeConnector();
    initialize();
    detect();
    // Four discoveries because the four-port applet gives four ports and each is searched once.
    EXPECT_EQ(rig->enxCallCount("Enx_discoverCameras"), 4);
    EXPECT_EQ(rig->enxLastArguments("Enx_discoverCameras").at(1), -1);
    EXPECT_EQ(rig->enxLastArguments("Enx_discoverCameras").at(2), 200);
    EXPECT_EQ(rig->enxCallCount("Enx_disconnectCamera"), 0);
    rig->enxInjectFailure("Enx_getCameraCount", ENX_ERR_INTERNAL);  // port 0, second round
    EXPECT_EQ(failure([&] { detect(); }),
              std::string("runtime_error: Enx_getCameraCount failed: ") +
                  camera::Enx_getErrorDescription(ENX_ERR_INTERNAL));
    // Port 0 gave its camera up before the failure; the others were not searched again.
    EXPECT_EQ(rig->enxCallCount("Enx_disconnectCamera"), 1);
    EXPECT_EQ(rig->enxCamera(0, 0, 0).connected, 0);
    // Two remain connected, those on ports 1 and 3, because port 0 disconnected its camera before
    // the injected count failure stopped the search.
    EXPECT_EQ(rig->enxLive().connectedCameras, 2u);
    detect();
    // Call counts accumulate over the case: 4 from the first detect, 1 from the failed one, 4 from
    // this one, 9 in all.
    EXPECT_EQ(rig->enxCallCount("Enx_discoverCameras"), 9);
    // One disconnect from the failed round plus two now; port 0's camera was already disconnected,
    // so it adds none.
    EXPECT_EQ(rig->enxCallCount("Enx_disconnectCamera"), 3);  // ports 1 and 3
    EXPECT_EQ(rig->enxLive().connectedCameras, 3u);
    EXPECT_EQ(rig->enxLive().cameraHandles, 3u);
}

TEST_F(EnxCameraConnectorTest, CloseThenInitializeRebuildsThePorts) {
    makeConnector();
    initialize();
    detect();
    writeFeature(features(), "PortIndex", "3");
    executeFeature(features(), "CloseCameraConnector");
    EXPECT_EQ(connector->state(), CameraConnector::NotInitialized);
    EXPECT_EQ(availableFeatures(features()), "InitializeCameraConnector");
    EXPECT_EQ(failure([&] { read("CameraName"); }), kNotAvailableRead);
    // Close frees the board and every camera handle, not only the selected port's.
    EXPECT_EQ(rig->enxLive().boards, 0u);
    EXPECT_EQ(rig->enxLive().connectedCameras, 0u);
    EXPECT_EQ(rig->enxLive().cameraHandles, 0u);
    // Close without an open board, as a direct call can reach it.
    EXPECT_EQ(failure([&] { connector->close(); }),
              "AIKException: Enx camera connector is not initialized");
    initialize();
    // Re-initialise starts the selection over at port 0 and camera 0, although port 3 was selected
    // before close.
    EXPECT_EQ(read("PortIndex"), "0");
    EXPECT_EQ(read("CameraIndex"), "0");
    EXPECT_EQ(read("PortCount"), "4");
    // Each initialise opens the board again: one Enx_initBoard before close, one now.
    EXPECT_EQ(rig->enxCallCount("Enx_initBoard"), 2);
    detect();
    // Lynx A is camera 0 on port 0, the selection re-initialise restored.
    EXPECT_EQ(read("CameraName"), "Lynx A");
}

TEST_F(EnxCameraConnectorTest, StartAndStopReachTheSelectedCamera) {
    makeConnector();
    initialize();
    detect();
    writeFeature(features(), "PortIndex", "3");
    executeFeature(features(), "StartAcquisition");
    // Port 3 is selected, so only its camera Lynx D acquires; port 0's camera is untouched.
    EXPECT_EQ(rig->enxCamera(0, 3, 0).acquiring, 1);
    EXPECT_EQ(rig->enxCamera(0, 0, 0).acquiring, 0);
    // The injected failure is reported on one stop; the plain stop that follows then succeeds and
    // ends acquisition.
    rig->enxInjectFailure("Enx_stopAcquisition", ENX_ERR_ACQUISITION_STATE);
    EXPECT_EQ(failure([&] { executeFeature(features(), "StopAcquisition"); }),
              std::string("runtime_error: Enx_stopAcquisition failed: ") +
                  camera::Enx_getErrorDescription(ENX_ERR_ACQUISITION_STATE));
    executeFeature(features(), "StopAcquisition");
    EXPECT_EQ(rig->enxCamera(0, 3, 0).acquiring, 0);
    // Started twice: the library's refusal reaches the host with its description.
    executeFeature(features(), "StartAcquisition");
    const std::string twice = failure([&] { executeFeature(features(), "StartAcquisition"); });
    // Only the prefix is fixed, because the rest is the description the library gives for its
    // refusal.
    EXPECT_EQ(twice.rfind("runtime_error: Enx_startAcquisition failed: ", 0), 0u) << twice;
    executeFeature(features(), "StopAcquisition");
    // A port selected while its camera is not the one kept still addresses the port's camera.
    writeFeature(features(), "PortIndex", "2");
    // Port 2 has no camera, so StartAcquisition is not offered there at all.
    EXPECT_EQ(failure([&] { executeFeature(features(), "StartAcquisition"); }),
              kNotAvailableExecute);
}

// Strategies answer their camera counts and refuse indices they do not hold.
TEST_F(EnxCameraConnectorTest, ConnectionStrategiesRefuseIndicesTheyDoNotHold) {
    makeConnector();
    initialize();
    detect();
    // After detect the selected port is port 0, and its strategy holds the one camera connected
    // there.
    auto connected = connector->selectedPort()->strategy();
    EXPECT_EQ(connected->cameraCount(), 1u);
    EXPECT_EQ(failure([&] { connected->camera(1); }), "AIKException: Invalid camera index.");
    EXPECT_EQ(failure([&] { NoConnection().camera(0); }), "AIKException: No camera connections.");
    // A DetectedConnection built directly from one camera. Indexing past it surfaces the
    // container's own range error as "other:", not an AIKException.
    DetectedConnection detected({connected->camera(0)});
    EXPECT_EQ(detected.cameraCount(), 1u);
    EXPECT_EQ(detected.camera(0), connected->camera(0));
    EXPECT_EQ(failure([&] { detected.camera(1); }), "other: invalid vector<T> subscript");
    writeFeature(features(), "PortIndex", "2");
    // Port 2's strategy holds no camera, because detect found none there.
    EXPECT_EQ(connector->selectedPort()->strategy()->cameraCount(), 0u);
    // Port 7 is beyond the board's four ports; the write is refused and the selection stays on
    // port 2.
    EXPECT_EQ(failure([&] { writeFeature(features(), "PortIndex", "7"); }),
              "AIKException: Feature could not be written. (Selected port is not available.)");
    EXPECT_EQ(connector->selectedPort()->portIndex(), 2u);
}

// Library failures while opening, discovering and counting: a clear error each, nothing left
// open or connected by mistake.
TEST_F(EnxCameraConnectorTest, LibraryFailuresAreReportedAndLeaveNothingOpen) {
    makeConnector();
    // The open fails once with the injected code; the host gets that code in the message, and no
    // board stays open.
    rig->enxInjectFailure("Enx_initBoard", ENX_ERR_BOARD_OPEN_FAILED);
    EXPECT_EQ(failure([&] { initialize(); }),
              "AIKException: Command could not be executed. (enx error code: -1003)");
    EXPECT_EQ(connector->state(), CameraConnector::NotInitialized);
    EXPECT_EQ(rig->enxLive().boards, 0u);
    // The injected failure does not recur, so this initialise succeeds and detect connects all
    // three cameras.
    initialize();
    detect();
    // Discovery failing on port 0: its camera is gone, the features of the former state stay,
    // and those that reach a camera refuse instead of touching a released one.
    rig->enxSetPortFault(0, 0, ENXSIM_PORT_FAULT_DISCOVERY_FAILS);
    EXPECT_EQ(failure([&] { detect(); }),
              "AIKException: Command could not be executed. (enx error code: -1006)");
    // The state stays CameraConnected although port 0's camera is gone; the features that reach a
    // camera check for it themselves and refuse.
    EXPECT_EQ(connector->state(), CameraConnector::CameraConnected);
    // Ports 1 and 3 keep their cameras; only port 0's was released by the failed discovery.
    EXPECT_EQ(rig->enxLive().connectedCameras, 2u);
    EXPECT_EQ(rig->enxLive().cameraHandles, 2u);
    writeFeature(features(), "CameraFeatureKey", "Gain");
    const std::int64_t reads = rig->enxCallCount("Enx_getIntegerValue");
    EXPECT_EQ(failure([&] { read("CameraIntValue"); }),
              "AIKException: Feature could not be read. (The selected camera no longer exists.)");
    // The unchanged call count shows the refused read made no library call on the released camera.
    EXPECT_EQ(rig->enxCallCount("Enx_getIntegerValue"), reads);
    const std::int64_t writes = rig->enxCallCount("Enx_writeCameraValue");
    EXPECT_EQ(failure([&] { writeFeature(features(), "EnxActionCommand_DeviceKeyRemote", "3"); }),
              "AIKException: Feature could not be written. (The connected camera no longer "
              "exists.)");
    // Likewise the refused action command write sent nothing to the camera.
    EXPECT_EQ(rig->enxCallCount("Enx_writeCameraValue"), writes);
    EXPECT_EQ(failure([&] { executeFeature(features(), "StartAcquisition"); }),
              "AIKException: Command could not be executed. (No camera is connected)");
    // A negative camera count.
    rig->enxSetPortFault(0, 0, ENXSIM_PORT_FAULT_NEGATIVE_COUNT);
    // A negative count is reported as a failure of Enx_getCameraCount, with the description of
    // ENX_ERR_DISCOVERY_FAILED.
    EXPECT_EQ(failure([&] { detect(); }),
              std::string("runtime_error: Enx_getCameraCount failed: ") +
                  camera::Enx_getErrorDescription(ENX_ERR_DISCOVERY_FAILED));
    rig->enxSetPortFault(0, 0, ENXSIM_PORT_FAULT_NONE);
    // With the port fault cleared, detect reconnects port 0's camera and all three ports have one
    // again.
    detect();
    EXPECT_EQ(read("CameraName"), "Lynx A");
    EXPECT_EQ(rig->enxLive().connectedCameras, 3u);
}

// A camera without description record has an empty name; it is still connected and usable.
TEST_F(EnxCameraConnectorTest, CameraWithoutInfoRecordHasAnEmptyName) {
    makeConnector();
    initialize();
    // Camera 0 on port 0 gives no info record; the connector still connects it.
    rig->enxSetCameraFault(0, 0, 0, ENXSIM_FAULT_NO_INFO);
    detect();
    EXPECT_EQ(connector->state(), CameraConnector::CameraConnected);
    EXPECT_EQ(read("CameraName"), "");
}

// Without an applet the board is closed again, so that a later initialise tries anew and fails
// again instead of doing nothing.
TEST_F(EnxCameraConnectorTest, InitializeWithoutAppletClosesTheBoardAgain) {
    // The connector gets the board but no applet, unlike makeConnector.
    board = rig->loadBoard(0, vaxo::test::kFourPortApplet);
    connector = EnxCameraConnector::create();
    connector->setBoard(board);
    // Two attempts show that the first failure left nothing half done: each opens the board,
    // fails, and frees it again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(failure([&] { initialize(); }),
                  "AIKException: Command could not be executed. (No applet is loaded!)");
        EXPECT_EQ(rig->enxLive().boards, 0u);
        EXPECT_FALSE(connector->isInitialized());
        EXPECT_EQ(availableFeatures(features()), "InitializeCameraConnector");
    }
    // Two frees, one per failed attempt, match the two boards that were opened.
    EXPECT_EQ(rig->enxCallCount("Enx_freeBoard"), 2);
    connector->setApplet(board->applet());
    // With the applet set, the same connector initialises normally and finds the four ports.
    initialize();
    EXPECT_EQ(read("PortCount"), "4");
}

// Releasing the connector disconnects its cameras and closes the board (checked by TearDown).
TEST_F(EnxCameraConnectorTest, DestructionDisconnectsAndClosesTheBoard) {
    makeConnector();
    initialize();
    detect();
    EXPECT_EQ(rig->enxLive().connectedCameras, 3u);
    // Resetting the only owner runs the connector's destructor; the counts below are read after
    // it.
    connector.reset();
    EXPECT_EQ(rig->enxCallCount("Enx_disconnectCamera"), 3);
    // Each handle is freed after its camera was disconnected.
    EXPECT_EQ(rig->enxCallCount("Enx_freeCamera"), 3);
    // The last freed handle is nonzero, so a real camera handle was passed and not an empty one.
    EXPECT_NE(rig->enxLastArguments("Enx_freeCamera").at(0), 0);
    EXPECT_EQ(rig->enxCallCount("Enx_freeBoard"), 1);
}

// The same boards, but the rig installs no GigE library. TearDown only releases in order and omits
// the base's live-count checks.
class EnxLibraryMissingTest : public EnxCameraConnectorTest {
  protected:
    SimCameraRig::Options options() const override {
        SimCameraRig::Options result = EnxCameraConnectorTest::options();
        result.enxlib = false;
        return result;
    }
    void TearDown() override {
        connector.reset();
        board.reset();
        rig.reset();
    }
};

TEST_F(EnxLibraryMissingTest, InitializeFailsWithTheLibraryPath) {
    makeConnector();
    const std::string text = failure([&] { initialize(); });
    const std::string expected =
        "AIKException: Command could not be executed. (The GigE camera "
        "library " +
        rig->root().libraryPath("enxlib") + " cannot be loaded: ";
    // Only the text up to the loader's own message is fixed, and the whole must end with the
    // closing parenthesis of the wrapped error.
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    EXPECT_EQ(text.back(), ')');
    EXPECT_EQ(connector->state(), CameraConnector::NotInitialized);
    EXPECT_EQ(availableFeatures(features()), "InitializeCameraConnector");
    // A second initialise fails with the identical text; the connector stays NotInitialized and
    // offers only initialise, so it can be tried again.
    EXPECT_EQ(failure([&] { initialize(); }), text);
}

}  // namespace
