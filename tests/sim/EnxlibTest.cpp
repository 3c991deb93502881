// The simulated GigE camera library through its ordinals and its control interface.

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sim/include/enxlib.h"
#include "sim/include/enxlib_sim.h"
#include "tests/sim/CameraLibraryFixture.h"

namespace {

// Fixture whose members are typed function pointers for the library's operations, looked up by
// ordinal through enx while the fixture is constructed. Simulator controls are reached by name
// through enxControl. The board member holds the handle that initBoard fills in and that each test
// releases with freeBoard.
class EnxlibTest : public vaxo::test::CameraLibraryFixture {
  protected:
    // Uses EXPECT, not ASSERT, so a failing control call only marks the test failed; the
    // zero-initialised counts are then returned as they are.
    EnxSimLiveCounts liveCounts() const {
        EnxSimLiveCounts counts{};
        EXPECT_EQ(enxControl<decltype(EnxSim_getLiveCounts)>("EnxSim_getLiveCounts")(&counts), 0);
        return counts;
    }
    // The control's first argument is board 0, so only cameras of board 0 can be inspected. As
    // with liveCounts, a failed lookup returns the zeroed state rather than ending the test.
    EnxSimCameraState state(unsigned port, unsigned camera) const {
        EnxSimCameraState result{};
        EXPECT_EQ(enxControl<decltype(EnxSim_getCameraState)>("EnxSim_getCameraState")(
                      0, port, camera, &result),
                  0);
        return result;
    }
    // Opens board 0, discovers every port and fetches and connects the camera of port 1.
    EnxCameraHandle connectPortOneCamera() {
        // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so these
        // steps use EXPECT. If one of them fails, the caller carries on with whatever handle came
        // back, possibly null.
        EXPECT_EQ(initBoard(0, 0, &board), ENX_OK);
        // Discovery has to come before getCameraByIndex; until it runs, camera counts report
        // ENX_ERR_NOT_DISCOVERED.
        EXPECT_EQ(discover(board, ENX_ALL_PORTS, 200), ENX_OK);
        EnxCameraHandle camera = nullptr;
        EXPECT_EQ(getCameraByIndex(board, 1, 0, &camera), ENX_OK);
        EXPECT_EQ(connect(camera), ENX_OK);
        return camera;
    }

    // The last test checks that these ordinals are exactly the numbers that resolve, up to the
    // highest of them.
    Enx_initBoard_fn* initBoard = enx<Enx_initBoard_fn>(ENX_ORDINAL_INIT_BOARD);
    Enx_freeBoard_fn* freeBoard = enx<Enx_freeBoard_fn>(ENX_ORDINAL_FREE_BOARD);
    Enx_discoverCameras_fn* discover = enx<Enx_discoverCameras_fn>(ENX_ORDINAL_DISCOVER_CAMERAS);
    Enx_getCameraCount_fn* cameraCount = enx<Enx_getCameraCount_fn>(ENX_ORDINAL_GET_CAMERA_COUNT);
    Enx_getCameraByIndex_fn* getCameraByIndex =
        enx<Enx_getCameraByIndex_fn>(ENX_ORDINAL_GET_CAMERA_BY_INDEX);
    Enx_getCameraInfo_fn* cameraInfo = enx<Enx_getCameraInfo_fn>(ENX_ORDINAL_GET_CAMERA_INFO);
    Enx_freeCamera_fn* freeCamera = enx<Enx_freeCamera_fn>(ENX_ORDINAL_FREE_CAMERA);
    Enx_connectCamera_fn* connect = enx<Enx_connectCamera_fn>(ENX_ORDINAL_CONNECT_CAMERA);
    Enx_disconnectCamera_fn* disconnect =
        enx<Enx_disconnectCamera_fn>(ENX_ORDINAL_DISCONNECT_CAMERA);
    Enx_startAcquisition_fn* start = enx<Enx_startAcquisition_fn>(ENX_ORDINAL_START_ACQUISITION);
    Enx_stopAcquisition_fn* stop = enx<Enx_stopAcquisition_fn>(ENX_ORDINAL_STOP_ACQUISITION);
    Enx_getErrorDescription_fn* describe =
        enx<Enx_getErrorDescription_fn>(ENX_ORDINAL_GET_ERROR_DESCRIPTION);
    Enx_writeCameraValue_fn* writeValue =
        enx<Enx_writeCameraValue_fn>(ENX_ORDINAL_WRITE_CAMERA_VALUE);
    Enx_sendActionCommand_fn* sendAction =
        enx<Enx_sendActionCommand_fn>(ENX_ORDINAL_SEND_ACTION_COMMAND);
    // Filled in by initBoard. Freeing it also releases every camera handle fetched from it and
    // disconnects those cameras.
    EnxBoardHandle board = nullptr;
};

TEST_F(EnxlibTest, DiscoveryFindsTheCamerasOfEveryPortAndHandsOutOneHandlePerCamera) {
    ASSERT_EQ(initBoard(0, 0, &board), ENX_OK);
    // Before any discovery, a count is refused with its own status instead of being reported as 0.
    EXPECT_EQ(cameraCount(board, 0), ENX_ERR_NOT_DISCOVERED);
    // Board 0 can be open only once at a time, so a second initBoard fails while the first handle
    // is still live.
    EXPECT_EQ(initBoard(0, 0, &board), ENX_ERR_BOARD_OPEN_FAILED) << "one handle per board";
    EnxBoardHandle none = nullptr;
    EXPECT_EQ(initBoard(3, 0, &none), ENX_ERR_INVALID_BOARD);

    // Discovery may be repeated. The call counter then reads 4, and the recorded arguments are
    // those of the last call.
    for (int call = 0; call < 4; ++call) ASSERT_EQ(discover(board, ENX_ALL_PORTS, 200), ENX_OK);
    EXPECT_EQ(enxControl<decltype(EnxSim_callCount)>("EnxSim_callCount")("Enx_discoverCameras"), 4);
    int64_t arguments[4] = {};
    // lastArguments returns how many arguments were recorded (3 here) and copies at most the 4
    // slots given. Slot 1 holds ENX_ALL_PORTS, recorded as -1, and slot 2 holds the 200 that was
    // passed in.
    ASSERT_EQ(enxControl<decltype(EnxSim_lastArguments)>("EnxSim_lastArguments")(
                  "Enx_discoverCameras", arguments, 4),
              3);
    EXPECT_EQ(arguments[1], -1);
    EXPECT_EQ(arguments[2], 200);

    // The simulated board has 3, 1, 0 and 1 cameras on ports 0 to 3. Port 4 is past the last port.
    EXPECT_EQ(std::vector<int32_t>({cameraCount(board, 0), cameraCount(board, 1),
                                    cameraCount(board, 2), cameraCount(board, 3)}),
              std::vector<int32_t>({3, 1, 0, 1}));
    EXPECT_EQ(cameraCount(board, 4), ENX_ERR_INVALID_PORT);

    EnxCameraHandle first = nullptr, again = nullptr, third = nullptr;
    // Fetching port 1, index 0 twice returns the same handle. That is why only two handles are
    // live after three successful fetches.
    ASSERT_EQ(getCameraByIndex(board, 1, 0, &first), ENX_OK);
    ASSERT_EQ(getCameraByIndex(board, 1, 0, &again), ENX_OK);
    EXPECT_EQ(first, again);
    // Index 3 is one past port 0's three cameras (indices 0 to 2).
    EXPECT_EQ(getCameraByIndex(board, 0, 3, &third), ENX_ERR_CAMERA_NOT_FOUND);
    ASSERT_EQ(getCameraByIndex(board, 0, 2, &third), ENX_OK);
    // The name is the text at byte offset 32 of the description record.
    EXPECT_STREQ(reinterpret_cast<const char*>(cameraInfo(first)) + 32, "Orvex GC-2450M");
    EXPECT_STREQ(reinterpret_cast<const char*>(cameraInfo(third)) + 32, "Cam A2");
    EXPECT_EQ(liveCounts().cameraHandles, 2u);

    // After the board is freed, the stale camera handle is recognised and refused: cameraInfo
    // returns null and connect returns ENX_ERR_INVALID_HANDLE.
    EXPECT_EQ(freeBoard(board), ENX_OK);
    EXPECT_EQ(liveCounts().boards, 0u);
    EXPECT_EQ(liveCounts().cameraHandles, 0u) << "the board's camera handles went with it";
    EXPECT_EQ(cameraInfo(first), nullptr);
    EXPECT_EQ(connect(first), ENX_ERR_INVALID_HANDLE);
}

// Takes one camera through connect, start and disconnect, and checks the status returned for each
// call made in the wrong state.
TEST_F(EnxlibTest, ConnectionAndAcquisitionStatesAndReleaseAfterDisconnect) {
    EnxCameraHandle camera = connectPortOneCamera();
    EXPECT_EQ(connect(camera), ENX_ERR_ALREADY_CONNECTED);
    // Stopping before any start and starting twice both give ENX_ERR_ACQUISITION_STATE.
    EXPECT_EQ(stop(camera), ENX_ERR_ACQUISITION_STATE);
    ASSERT_EQ(start(camera), ENX_OK);
    EXPECT_EQ(start(camera), ENX_ERR_ACQUISITION_STATE);
    EnxSimCameraState running = state(1, 0);
    EXPECT_TRUE(running.fetched && running.connected && running.acquiring);
    EXPECT_EQ(liveCounts().acquiringCameras, 1u);

    // The camera is disconnected while it is still acquiring, which shows that disconnect also
    // ends the acquisition.
    ASSERT_EQ(disconnect(camera), ENX_OK);
    EXPECT_FALSE(state(1, 0).connected);
    EXPECT_FALSE(state(1, 0).acquiring) << "disconnecting ends the acquisition";
    EXPECT_EQ(disconnect(camera), ENX_ERR_NOT_CONNECTED);
    EXPECT_EQ(start(camera), ENX_ERR_NOT_CONNECTED);
    // A client that forgets its handle after a successful disconnect frees null; both forms are
    // accepted.
    EXPECT_EQ(freeCamera(nullptr), ENX_OK);
    EXPECT_EQ(freeCamera(camera), ENX_OK);
    EXPECT_EQ(liveCounts().cameraHandles, 0u);
    // A second free of the same handle is reported as an invalid handle.
    EXPECT_EQ(freeCamera(camera), ENX_ERR_INVALID_HANDLE);
    EXPECT_EQ(freeBoard(board), ENX_OK);
}

// Tests one setter of each value kind and checks its range checks, access checks and type checks.
TEST_F(EnxlibTest, ParametersOfEveryKindKeepTheirRanges) {
    EnxCameraHandle camera = connectPortOneCamera();
    auto setInteger = enx<Enx_setIntegerValue_fn>(ENX_ORDINAL_SET_INTEGER_VALUE);
    auto setFloat = enx<Enx_setFloatValue_fn>(ENX_ORDINAL_SET_FLOAT_VALUE);
    auto setBoolean = enx<Enx_setBooleanValue_fn>(ENX_ORDINAL_SET_BOOLEAN_VALUE);
    auto setString = enx<Enx_setStringValue_fn>(ENX_ORDINAL_SET_STRING_VALUE);
    auto setEntry = enx<Enx_setEnumerationValue_fn>(ENX_ORDINAL_SET_ENUMERATION_VALUE);
    auto execute = enx<Enx_executeCommand_fn>(ENX_ORDINAL_EXECUTE_COMMAND);
    struct Case {
        const char* what;
        int32_t status;
        const char* parameter;
        const char* valueAfter;
        int32_t expected;
    };
    // Every call runs while the array is built, in declaration order, but values are read back
    // only in the loop that follows. So valueAfter is the parameter's final value once all cases
    // have run. For example, Width stays "640" because the 2449 and 15 writes are refused.
    const Case cases[] = {
        {"integer in range", setInteger(camera, "Width", 640), "Width", "640", ENX_OK},
        {"integer above", setInteger(camera, "Width", 2449), "Width", "640", ENX_ERR_OUT_OF_RANGE},
        {"integer below", setInteger(camera, "Width", 15), "Width", "640", ENX_ERR_OUT_OF_RANGE},
        {"float", setFloat(camera, "ExposureTime", 2500.5), "ExposureTime", "2500.5", ENX_OK},
        {"float below", setFloat(camera, "ExposureTime", 9.99), "ExposureTime", "2500.5",
         ENX_ERR_OUT_OF_RANGE},
        {"float read only", setFloat(camera, "SensorTemperature", 1.0), "SensorTemperature", "41.5",
         ENX_ERR_ACCESS_DENIED},
        {"boolean", setBoolean(camera, "ReverseX", 7), "ReverseX", "true", ENX_OK},
        {"string", setString(camera, "DeviceUserID", "cell-9"), "DeviceUserID", "cell-9", ENX_OK},
        {"string too long", setString(camera, "DeviceUserID", "123456789"), "DeviceUserID",
         "cell-9", ENX_ERR_OUT_OF_RANGE},
        {"entry", setEntry(camera, "PixelFormat", "Mono12"), "PixelFormat", "Mono12", ENX_OK},
        {"no such entry", setEntry(camera, "PixelFormat", "RGB8"), "PixelFormat", "Mono12",
         ENX_ERR_INVALID_ENTRY},
        {"wrong type", setInteger(camera, "ExposureTime", 3), "ExposureTime", "2500.5",
         ENX_ERR_WRONG_TYPE},
        {"command", execute(camera, "TriggerSoftware"), "TriggerSoftware", "1", ENX_OK},
        {"unknown", setInteger(camera, "Gamma", 1), "Width", "640", ENX_ERR_UNKNOWN_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, c.expected) << c.what;
        // Arguments 0, 1, 0 are board 0, port 1, camera 0, the camera opened by
        // connectPortOneCamera. The value is compared as the simulator's text form; the boolean
        // written as 7 reads back "true".
        EXPECT_EQ(enxParameter(0, 1, 0, c.parameter), c.valueAfter) << c.what;
    }

    int64_t width = 0;
    EXPECT_EQ(enx<Enx_getIntegerValue_fn>(ENX_ORDINAL_GET_INTEGER_VALUE)(camera, "Width", &width),
              ENX_OK);
    EXPECT_EQ(width, 640);
    int32_t reverse = 0;
    EXPECT_EQ(
        enx<Enx_getBooleanValue_fn>(ENX_ORDINAL_GET_BOOLEAN_VALUE)(camera, "ReverseX", &reverse),
        ENX_OK);
    EXPECT_EQ(reverse, 1);
    // The string getter replaces the caller's pointer with text owned by the library and leaves
    // the buffer it pointed to untouched.
    char untouched[128] = "caller's buffer";
    const char* text = untouched;
    EXPECT_EQ(
        enx<Enx_getStringValue_fn>(ENX_ORDINAL_GET_STRING_VALUE)(camera, "DeviceUserID", &text),
        ENX_OK);
    EXPECT_STREQ(text, "cell-9");
    EXPECT_STREQ(untouched, "caller's buffer") << "the library hands out its own text";
    // The same pointer variable is reused; its earlier value is overwritten by the enumeration
    // getter.
    EXPECT_EQ(enx<Enx_getEnumerationValue_fn>(ENX_ORDINAL_GET_ENUMERATION_VALUE)(
                  camera, "PixelFormat", &text),
              ENX_OK);
    EXPECT_STREQ(text, "Mono12");
    double exposure = 0;
    EXPECT_EQ(
        enx<Enx_getFloatValue_fn>(ENX_ORDINAL_GET_FLOAT_VALUE)(camera, "ExposureTime", &exposure),
        ENX_OK);
    EXPECT_DOUBLE_EQ(exposure, 2500.5);

    // The AcquisitionStart command starts acquisition just as the start operation does. The
    // disconnect that follows also ends it.
    ASSERT_EQ(execute(camera, "AcquisitionStart"), ENX_OK);
    EXPECT_TRUE(state(1, 0).acquiring);
    ASSERT_EQ(disconnect(camera), ENX_OK);
    // Once the camera is disconnected, parameter writes are refused with ENX_ERR_NOT_CONNECTED.
    EXPECT_EQ(setInteger(camera, "Width", 640), ENX_ERR_NOT_CONNECTED);
    EXPECT_EQ(freeBoard(board), ENX_OK);
}

// Checks that an action command reaches every camera on its port and is recorded each time. A
// camera accepts one only through a group whose keys match and whose mask overlaps the command's.
TEST_F(EnxlibTest, ActionSettingsDecideWhichActionCommandsACameraAccepts) {
    EnxCameraHandle camera = connectPortOneCamera();
    const uint32_t deviceKey = 0x1234, groupKey = 7, groupMask = 0x6;
    // The last argument is the number of values. A single-value setting takes 1 and refuses 2.
    // Group 3 is the highest of the four default groups (0 to 3).
    ASSERT_EQ(writeValue(camera, "actionDeviceKey", &deviceKey, 1), ENX_OK);
    ASSERT_EQ(writeValue(camera, "actionGroupKey3", &groupKey, 1), ENX_OK);
    ASSERT_EQ(writeValue(camera, "actionGroupMask3", &groupMask, 1), ENX_OK);
    EXPECT_EQ(writeValue(camera, "actionGroupKey4", &groupKey, 1), ENX_ERR_UNKNOWN_PARAMETER)
        << "four action groups by default";
    EXPECT_EQ(writeValue(camera, "actionDeviceKey", &deviceKey, 2), ENX_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(enxParameter(0, 1, 0, "actionGroupKey3"), "7");

    // Arguments are board, port, targets, device key, group key and group mask. Mask 0x2 overlaps
    // the camera's 0x6, so group 3 accepts. Mask 0x1 & 0x6 is 0, so nothing accepts, yet the
    // command is still counted as received.
    ASSERT_EQ(sendAction(board, 1, ENX_ACTION_ALL_TARGETS, 0x1234, 7, 0x2), ENX_OK);
    ASSERT_EQ(sendAction(board, 1, ENX_ACTION_ALL_TARGETS, 0x1234, 7, 0x1), ENX_OK);
    EXPECT_EQ(sendAction(board, 9, ENX_ACTION_ALL_TARGETS, 1, 1, 1), ENX_ERR_INVALID_PORT);
    ASSERT_EQ(state(1, 0).actionCommandsReceived, 2u);
    EXPECT_EQ(state(3, 0).actionCommandsReceived, 0u) << "another port hears nothing";
    // Reads the index-th action command recorded for board 0, port 1, camera 0, in the order the
    // commands arrived.
    auto received = [&](uint32_t index) {
        EnxSimActionCommand command{};
        EXPECT_EQ(enxControl<decltype(EnxSim_getActionCommand)>("EnxSim_getActionCommand")(
                      0, 1, 0, index, &command),
                  0);
        return command;
    };
    EXPECT_EQ(received(0).acceptedGroup, 3);
    EXPECT_EQ(received(0).targets, ENX_ACTION_ALL_TARGETS);
    EXPECT_EQ(received(0).groupMask, 0x2u);
    EXPECT_EQ(received(1).acceptedGroup, -1) << "masks that do not overlap";
    EXPECT_EQ(freeBoard(board), ENX_OK);
}

TEST_F(EnxlibTest, FaultsAndInjectedFailuresOfTheGuardedPaths) {
    auto cameraFault = enxControl<decltype(EnxSim_setCameraFault)>("EnxSim_setCameraFault");
    auto portFault = enxControl<decltype(EnxSim_setPortFault)>("EnxSim_setPortFault");
    auto inject = enxControl<decltype(EnxSim_injectFailure)>("EnxSim_injectFailure");

    // A last argument of 0 arms the failure for the next call only; 1 keeps it until
    // EnxSim_clearInjections.
    ASSERT_EQ(inject("Enx_initBoard", ENX_ERR_BOARD_OPEN_FAILED, 0), 0);
    EXPECT_EQ(initBoard(0, 0, &board), ENX_ERR_BOARD_OPEN_FAILED);
    // An injected init failure opens no board, so no board is counted as live.
    EXPECT_EQ(liveCounts().boards, 0u);
    ASSERT_EQ(initBoard(0, 0, &board), ENX_OK) << "injected for one call only";

    // A discovery of all ports fails as soon as one port's discovery fails, while a discovery of
    // port 1 alone still succeeds.
    ASSERT_EQ(portFault(0, 2, ENXSIM_PORT_FAULT_DISCOVERY_FAILS), 0);
    EXPECT_EQ(discover(board, ENX_ALL_PORTS, 200), ENX_ERR_DISCOVERY_FAILED);
    EXPECT_EQ(discover(board, 1, 200), ENX_OK) << "a discovery of another port works";
    // Setting a new fault on port 2 replaces the discovery fault, since the next all-port
    // discovery succeeds. The port's count then comes back negative.
    ASSERT_EQ(portFault(0, 2, ENXSIM_PORT_FAULT_NEGATIVE_COUNT), 0);
    ASSERT_EQ(discover(board, ENX_ALL_PORTS, 200), ENX_OK);
    EXPECT_LT(cameraCount(board, 2), 0);

    // Each of port 0's three cameras gets a different fault. Index 0 cannot be fetched at all.
    // Index 1 can be fetched but not connected. Index 2 connects, but its description record is
    // null.
    ASSERT_EQ(cameraFault(0, 0, 0, ENXSIM_FAULT_CANNOT_FETCH), 0);
    ASSERT_EQ(cameraFault(0, 0, 1, ENXSIM_FAULT_CANNOT_CONNECT), 0);
    ASSERT_EQ(cameraFault(0, 0, 2, ENXSIM_FAULT_NO_INFO), 0);
    EnxCameraHandle cameras[3] = {};
    EXPECT_EQ(getCameraByIndex(board, 0, 0, &cameras[0]), ENX_ERR_CAMERA_NOT_FOUND);
    ASSERT_EQ(getCameraByIndex(board, 0, 1, &cameras[1]), ENX_OK);
    EXPECT_EQ(connect(cameras[1]), ENX_ERR_CONNECT_FAILED);
    ASSERT_EQ(getCameraByIndex(board, 0, 2, &cameras[2]), ENX_OK);
    EXPECT_EQ(cameraInfo(cameras[2]), nullptr);
    EXPECT_EQ(connect(cameras[2]), ENX_OK);

    // This injection is persistent, so both count calls return -77 until the injections are
    // cleared.
    ASSERT_EQ(inject("Enx_getCameraCount", -77, 1), 0);
    EXPECT_EQ(cameraCount(board, 1), -77);
    EXPECT_EQ(cameraCount(board, 1), -77) << "until cleared";
    // For an operation that returns a pointer, the injected failure shows up as a null result.
    ASSERT_EQ(inject("Enx_getCameraInfo", -1, 0), 0);
    EXPECT_EQ(cameraInfo(cameras[1]), nullptr);
    enxControl<decltype(EnxSim_clearInjections)>("EnxSim_clearInjections")();
    EXPECT_EQ(cameraCount(board, 1), 1);
    // Injecting into an unknown operation name is refused, and so is injecting into the
    // error-description operation.
    EXPECT_NE(inject("Enx_noSuchOperation", -1, 0), 0);
    EXPECT_NE(inject("Enx_getErrorDescription", -1, 0), 0);

    // Only cameras[2] connected successfully, so exactly one camera is connected when the board is
    // freed.
    EXPECT_EQ(liveCounts().connectedCameras, 1u);
    EXPECT_EQ(freeBoard(board), ENX_OK);
    EXPECT_EQ(liveCounts().connectedCameras, 0u) << "freeing the board disconnects its cameras";
}

// Loops from ENX_ERR_INVALID_ARGUMENT down to ENX_ERR_NOT_DISCOVERED, so every status between
// those two must have a text. Each text must differ from the unknown-code text and from every text
// seen before it.
TEST_F(EnxlibTest, EveryStatusTheLibraryProducesHasItsOwnDescription) {
    // The text for a code the library does not know, kept as a std::string so it can be compared
    // by value.
    const std::string unknown = describe(-123456);
    std::vector<std::string> seen;
    for (int32_t status = ENX_ERR_INVALID_ARGUMENT; status >= ENX_ERR_NOT_DISCOVERED; --status) {
        const char* text = describe(status);
        ASSERT_NE(text, nullptr) << status;
        EXPECT_NE(std::string(text), unknown) << status;
        for (const std::string& other : seen) EXPECT_NE(other, text) << status;
        seen.push_back(text);
    }
    EXPECT_STREQ(describe(ENX_OK), "Success.");
    EXPECT_EQ(unknown, "Unknown error code.");
}

// Each operation is reached by its ordinal, and no other number up to the highest operation's
// resolves (the controls take numbers of their own). On Windows the operations have no names.
TEST_F(EnxlibTest, OnlyTheOperationsOrdinalsResolve) {
    // std::set keeps the ordinals sorted, so rbegin gives the highest operation ordinal and bounds
    // the loop below.
    const std::set<std::uint16_t> operations = {ENX_ORDINAL_INIT_BOARD,
                                                ENX_ORDINAL_FREE_BOARD,
                                                ENX_ORDINAL_DISCOVER_CAMERAS,
                                                ENX_ORDINAL_GET_CAMERA_COUNT,
                                                ENX_ORDINAL_GET_CAMERA_INFO,
                                                ENX_ORDINAL_FREE_CAMERA,
                                                ENX_ORDINAL_CONNECT_CAMERA,
                                                ENX_ORDINAL_DISCONNECT_CAMERA,
                                                ENX_ORDINAL_SET_INTEGER_VALUE,
                                                ENX_ORDINAL_GET_INTEGER_VALUE,
                                                ENX_ORDINAL_SET_BOOLEAN_VALUE,
                                                ENX_ORDINAL_GET_BOOLEAN_VALUE,
                                                ENX_ORDINAL_SET_FLOAT_VALUE,
                                                ENX_ORDINAL_GET_FLOAT_VALUE,
                                                ENX_ORDINAL_SET_STRING_VALUE,
                                                ENX_ORDINAL_GET_STRING_VALUE,
                                                ENX_ORDINAL_SET_ENUMERATION_VALUE,
                                                ENX_ORDINAL_GET_ENUMERATION_VALUE,
                                                ENX_ORDINAL_EXECUTE_COMMAND,
                                                ENX_ORDINAL_START_ACQUISITION,
                                                ENX_ORDINAL_STOP_ACQUISITION,
                                                ENX_ORDINAL_GET_ERROR_DESCRIPTION,
                                                ENX_ORDINAL_WRITE_CAMERA_VALUE,
                                                ENX_ORDINAL_GET_CAMERA_BY_INDEX,
                                                ENX_ORDINAL_SEND_ACTION_COMMAND};
    // Starts at 0, so ordinal 0 and every gap between operation ordinals must fail to resolve.
    for (std::uint16_t n = 0; n <= *operations.rbegin(); ++n) {
        EXPECT_EQ(enxlib_->ordinal(n) != nullptr, operations.count(n) == 1) << "ordinal " << n;
    }
    // The simulator's controls are found by name rather than by ordinal.
    EXPECT_NE(enxlib_->symbol("EnxSim_reset"), nullptr);
#ifdef _WIN32
    EXPECT_EQ(enxlib_->symbol("ordinal_1"), nullptr) << "exported by ordinal only";
#endif
}

}  // namespace
