// The simulated GenICam camera library through its ordinals and its control interface.

#include <cstdint>
#include <set>
#include <string>

#include "sim/include/vaxo_genicam.h"
#include "sim/include/vaxo_genicam_sim.h"
#include "tests/sim/CameraLibraryFixture.h"

namespace {

// Resolves the camera library's operations by ordinal and reaches its simulator controls through
// ocmControl, which take names of their own.
class VaxoGenicamTest : public vaxo::test::CameraLibraryFixture {
  protected:
    // Each control returns 0 on success, and every call here expects exactly that.
    OcmSimLiveCounts liveCounts() const {
        OcmSimLiveCounts counts{};
        EXPECT_EQ(ocmControl<decltype(OcmSim_getLiveCounts)>("OcmSim_getLiveCounts")(&counts), 0);
        return counts;
    }
    // Reads the simulated camera's state on board 5 for the given port.
    OcmSimCameraState state(unsigned port) const {
        OcmSimCameraState result{};
        EXPECT_EQ(ocmControl<decltype(OcmSim_getCameraState)>("OcmSim_getCameraState")(5, port, 0,
                                                                                       &result),
                  0);
        return result;
    }
    // Opens the library on board 5 through its applet's grabber and discovers.
    void openAndDiscover() {
        // Discovery here uses the same arguments that the first test reads back from the
        // simulator, 255 and 5000.
        ASSERT_EQ(open(loadApplet(5, 3), 0, &library), OCM_OK);
        ASSERT_EQ(discover(library, 255, 5000, 0), OCM_OK);
    }

    // These initialisers run after the CameraLibraryFixture base is constructed, so each ordinal
    // lookup happens once that base object is complete.
    Ocm_open_fn* open = ocm<Ocm_open_fn>(OCM_ORDINAL_OPEN);
    Ocm_close_fn* close = ocm<Ocm_close_fn>(OCM_ORDINAL_CLOSE);
    Ocm_discover_fn* discover = ocm<Ocm_discover_fn>(OCM_ORDINAL_DISCOVER);
    Ocm_getPortCount_fn* portCount = ocm<Ocm_getPortCount_fn>(OCM_ORDINAL_GET_PORT_COUNT);
    Ocm_getCamera_fn* getCamera = ocm<Ocm_getCamera_fn>(OCM_ORDINAL_GET_CAMERA);
    Ocm_getCameraInfo_fn* cameraInfo = ocm<Ocm_getCameraInfo_fn>(OCM_ORDINAL_GET_CAMERA_INFO);
    Ocm_connectCamera_fn* connect = ocm<Ocm_connectCamera_fn>(OCM_ORDINAL_CONNECT_CAMERA);
    // The tests close this handle themselves, because the fixture has no destructor of its own
    // that closes it.
    OcmLibraryHandle library = nullptr;
};

TEST_F(VaxoGenicamTest, OpensOnTheGrabbersBoardAndOffersTheFirstCameraOfEachPort) {
    OcmLibraryHandle none = nullptr;
    // A null grabber is refused and no handle is returned.
    EXPECT_EQ(open(nullptr, 0, &none), OCM_ERR_INVALID_GRABBER);
    RvGrabber* grabber = loadApplet(5, 3);
    ASSERT_EQ(open(grabber, 0, &library), OCM_OK);
    // A second open on the same board is refused while the first handle is open.
    EXPECT_EQ(open(grabber, 0, &none), OCM_ERR_OPEN_FAILED) << "one handle per board";
    // Before any discovery, the port count call returns an error code in place of a count.
    EXPECT_EQ(portCount(library), OCM_ERR_NOT_DISCOVERED);
    ASSERT_EQ(discover(library, 255, 5000, 0), OCM_OK);
    int64_t arguments[4] = {};
    // The control copies up to 4 recorded arguments of the last Ocm_discover call and returns how
    // many it copied. Entries 1 and 2 are the values passed above.
    ASSERT_EQ(ocmControl<decltype(OcmSim_lastArguments)>("OcmSim_lastArguments")("Ocm_discover",
                                                                                 arguments, 4),
              4);
    EXPECT_EQ(arguments[1], 255);
    EXPECT_EQ(arguments[2], 5000);
    EXPECT_EQ(portCount(library), 3);

    OcmCameraHandle camera = nullptr, again = nullptr;
    ASSERT_EQ(getCamera(library, 0, &camera), OCM_OK);
    const OcmCameraInfo* info = cameraInfo(camera);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->id, nullptr);
    EXPECT_STREQ(info->name, "Orvex CX-5000M");
    // Index 3 is one past the three ports that were discovered.
    EXPECT_EQ(getCamera(library, 3, &again), OCM_ERR_INVALID_PORT);

    // Every detection connects again; the library accepts a connected camera.
    ASSERT_EQ(connect(camera), OCM_OK);
    // A second discovery hands back the same camera handle. Connecting it again counts two connect
    // calls, yet the simulator still reports only one connected camera.
    ASSERT_EQ(discover(library, 255, 5000, 0), OCM_OK);
    ASSERT_EQ(getCamera(library, 0, &again), OCM_OK);
    EXPECT_EQ(again, camera);
    ASSERT_EQ(connect(again), OCM_OK);
    EXPECT_EQ(state(0).connectCalls, 2u);
    EXPECT_EQ(liveCounts().connectedCameras, 1u);

    auto setInteger = ocm<Ocm_setIntegerValue_fn>(OCM_ORDINAL_SET_INTEGER_VALUE);
    EXPECT_EQ(setInteger(camera, "Gain", 12), OCM_OK);
    // The first value is accepted and the second is refused. The read-back shows the refused write
    // left the value at 12.
    EXPECT_EQ(setInteger(camera, "Gain", 25), OCM_ERR_OUT_OF_RANGE);
    EXPECT_EQ(ocmParameter(5, 0, 0, "Gain"), "12");
    auto execute = ocm<Ocm_executeCommand_fn>(OCM_ORDINAL_EXECUTE_COMMAND);
    ASSERT_EQ(execute(camera, "AcquisitionStart"), OCM_OK);
    EXPECT_TRUE(state(0).acquiring);
    // A second start on an already acquiring camera is refused.
    EXPECT_EQ(execute(camera, "AcquisitionStart"), OCM_ERR_ACCESS_DENIED);
    const char* text = nullptr;
    EXPECT_EQ(
        ocm<Ocm_getStringValue_fn>(OCM_ORDINAL_GET_STRING_VALUE)(camera, "DeviceModelName", &text),
        OCM_OK);
    EXPECT_STREQ(text, "Orvex CX-5000M");

    ASSERT_EQ(close(library), OCM_OK);
    const OcmSimLiveCounts after = liveCounts();
    // The counts are unsigned, so a sum of 0 means each of the four is 0.
    EXPECT_EQ(after.libraryHandles + after.cameraHandles + after.connectedCameras +
                  after.acquiringCameras,
              0u)
        << "closing releases, disconnects and stops every camera";
    // Once the library is closed, the old camera handle yields no information.
    EXPECT_EQ(cameraInfo(camera), nullptr);
}

TEST_F(VaxoGenicamTest, CameraFaultsOfTheGuardedPaths) {
    auto setFault = ocmControl<decltype(OcmSim_setCameraFault)>("OcmSim_setCameraFault");
    openAndDiscover();
    struct Case {
        int32_t fault;
        int32_t getStatus;
        bool hasInfo;
        bool hasId;
        bool hasName;
        int32_t connectStatus;
    };
    // Each row lists a fault set on port 1 and what fetching, reading information and connecting
    // then report. The connect status of the first failing row is never checked, because the loop
    // skips on a failed fetch.
    const Case cases[] = {
        {OCMSIM_FAULT_NONE, OCM_OK, true, true, true, OCM_OK},
        {OCMSIM_FAULT_CANNOT_FETCH, OCM_ERR_NO_CAMERA, false, false, false, 0},
        {OCMSIM_FAULT_CANNOT_CONNECT, OCM_OK, true, true, true, OCM_ERR_CONNECT_FAILED},
        {OCMSIM_FAULT_NO_INFO, OCM_OK, false, false, false, OCM_OK},
        {OCMSIM_FAULT_NULL_ID, OCM_OK, true, false, true, OCM_OK},
        {OCMSIM_FAULT_NULL_NAME, OCM_OK, true, true, false, OCM_OK},
    };
    for (const Case& c : cases) {
        // Each row sets its own fault before the fetch, starting with none.
        ASSERT_EQ(setFault(5, 1, 0, c.fault), 0);
        OcmCameraHandle camera = nullptr;
        ASSERT_EQ(getCamera(library, 1, &camera), c.getStatus) << c.fault;
        if (c.getStatus != OCM_OK) continue;
        const OcmCameraInfo* info = cameraInfo(camera);
        EXPECT_EQ(info != nullptr, c.hasInfo) << c.fault;
        if (info != nullptr) {
            EXPECT_EQ(info->id != nullptr, c.hasId) << c.fault;
            EXPECT_EQ(info->name != nullptr, c.hasName) << c.fault;
        }
        EXPECT_EQ(connect(camera), c.connectStatus) << c.fault;
    }
    // 99 is not one of the fault codes in the table, and the control answers it with a non-zero
    // status.
    EXPECT_NE(setFault(5, 1, 0, 99), 0);
    ASSERT_EQ(close(library), OCM_OK);
}

TEST_F(VaxoGenicamTest, InjectedFailuresAnswerTheChosenStatusAndDoNothingElse) {
    auto inject = ocmControl<decltype(OcmSim_injectFailure)>("OcmSim_injectFailure");
    // The failure is armed before the open, and the failed open leaves no library handle alive.
    ASSERT_EQ(inject("Ocm_open", OCM_ERR_OPEN_FAILED, 0), 0);
    RvGrabber* grabber = loadApplet(5, 3);
    EXPECT_EQ(open(grabber, 0, &library), OCM_ERR_OPEN_FAILED);
    EXPECT_EQ(liveCounts().libraryHandles, 0u);
    // The injection is used up by one call, so this open succeeds.
    ASSERT_EQ(open(grabber, 0, &library), OCM_OK);
    ASSERT_EQ(inject("Ocm_discover", OCM_ERR_DISCOVERY_FAILED, 0), 0);
    EXPECT_EQ(discover(library, 255, 5000, 0), OCM_ERR_DISCOVERY_FAILED);
    // The injected discovery failure did nothing, so the library still counts as undiscovered.
    EXPECT_EQ(portCount(library), OCM_ERR_NOT_DISCOVERED) << "the failed discovery did nothing";
    ASSERT_EQ(discover(library, 255, 5000, 0), OCM_OK);
    ASSERT_EQ(inject("Ocm_getPortCount", -5, 0), 0);
    // The injected status is returned in place of the count once; the next call gives the real
    // count of 3.
    EXPECT_EQ(portCount(library), -5);
    EXPECT_EQ(portCount(library), 3);
    // The count of 3 covers every call since the open: the call before discovery, the injected
    // call and the real one.
    EXPECT_EQ(ocmControl<decltype(OcmSim_callCount)>("OcmSim_callCount")("Ocm_getPortCount"), 3);
    ASSERT_EQ(close(library), OCM_OK);
}

// Each operation is reached by its ordinal, and no other number up to the highest operation's
// resolves (the controls take numbers of their own). On Windows the operations have no names.
TEST_F(VaxoGenicamTest, OnlyTheOperationsOrdinalsResolve) {
    // The set is ordered, so rbegin() gives the highest operation ordinal, which bounds the loop.
    const std::set<std::uint16_t> operations = {OCM_ORDINAL_OPEN,
                                                OCM_ORDINAL_CLOSE,
                                                OCM_ORDINAL_DISCOVER,
                                                OCM_ORDINAL_GET_CAMERA_INFO,
                                                OCM_ORDINAL_CONNECT_CAMERA,
                                                OCM_ORDINAL_GET_PORT_COUNT,
                                                OCM_ORDINAL_GET_CAMERA,
                                                OCM_ORDINAL_SET_INTEGER_VALUE,
                                                OCM_ORDINAL_GET_INTEGER_VALUE,
                                                OCM_ORDINAL_SET_BOOLEAN_VALUE,
                                                OCM_ORDINAL_GET_BOOLEAN_VALUE,
                                                OCM_ORDINAL_SET_FLOAT_VALUE,
                                                OCM_ORDINAL_GET_FLOAT_VALUE,
                                                OCM_ORDINAL_SET_STRING_VALUE,
                                                OCM_ORDINAL_GET_STRING_VALUE,
                                                OCM_ORDINAL_SET_ENUMERATION_VALUE,
                                                OCM_ORDINAL_EXECUTE_COMMAND,
                                                OCM_ORDINAL_GET_ENUMERATION_VALUE};
    for (std::uint16_t n = 0; n <= *operations.rbegin(); ++n) {
        // Ordinal 0 and every gap up to the highest operation must resolve to nothing.
        EXPECT_EQ(genicam_->ordinal(n) != nullptr, operations.count(n) == 1) << "ordinal " << n;
    }
    // The simulator controls are still found by name.
    EXPECT_NE(genicam_->symbol("OcmSim_reset"), nullptr);
#ifdef _WIN32
    // On Windows the operations are exported by ordinal only, so their names do not resolve.
    EXPECT_EQ(genicam_->symbol("ordinal_1"), nullptr) << "exported by ordinal only";
#endif
}

}  // namespace
