// GigE action commands on a connected camera, against the simulated GigE camera library.
#include <gtest/gtest.h>

#include <string>

#include "camera/EnxActionCommands.h"
#include "camera/EnxCameraConnector.h"
#include "tests/camera/CameraConnectorFixture.h"

namespace {

using vaxo::test::failureText;

class EnxActionCommandsTest : public vaxo::test::CameraConnectorFixture<EnxCameraConnector> {
  protected:
    void SetUp() override {
        CameraConnectorFixture::SetUp();
        if (!IsSkipped()) connectCameras(0, vaxo::test::kFourPortApplet);
    }
    std::string parameter(const char* name) const { return rig->enxParameter(0, 0, 0, name); }
};

TEST_F(EnxActionCommandsTest, ApplyGroupWritesTheKeyAndMaskOfTheGroup) {
    write("EnxActionCommand_GroupIndexRemote", "3");
    write("EnxActionCommand_GroupMaskRemote", "240");
    write("EnxActionCommand_GroupKeyRemote", "7");
    const std::int64_t writes = rig->enxCallCount("Enx_writeCameraValue");
    execute("EnxActionCommand_ApplyGroupRemote");
    EXPECT_EQ(rig->enxCallCount("Enx_writeCameraValue"), writes + 2);
    EXPECT_EQ(parameter("actionGroupKey3"), "7");
    EXPECT_EQ(parameter("actionGroupMask3"), "240");
    EXPECT_EQ(parameter("actionGroupKey0"), "0");
    EXPECT_EQ(rig->enxLastText("Enx_writeCameraValue"), "actionGroupMask3");
    EXPECT_EQ(rig->enxLastArguments("Enx_writeCameraValue").at(3), 1);  // one value
    // A group the camera does not have: the key fails and the mask is not written.
    write("EnxActionCommand_GroupIndexRemote", "9");
    EXPECT_EQ(failureText([&] { execute("EnxActionCommand_ApplyGroupRemote"); }),
              "AIKException: Command could not be executed. (enx error code: -1011)");
    EXPECT_EQ(rig->enxLastText("Enx_writeCameraValue"), "actionGroupKey9");
}

// Either remote key written sends the remote device key, and only that.
TEST_F(EnxActionCommandsTest, RemoteKeyWritesSendOnlyTheDeviceKey) {
    write("EnxActionCommand_DeviceKeyRemote", "11");
    EXPECT_EQ(parameter("actionDeviceKey"), "11");
    const std::int64_t writes = rig->enxCallCount("Enx_writeCameraValue");
    write("EnxActionCommand_GroupKeyRemote", "5");
    EXPECT_EQ(rig->enxCallCount("Enx_writeCameraValue"), writes + 1);
    EXPECT_EQ(rig->enxLastText("Enx_writeCameraValue"), "actionDeviceKey");
    EXPECT_EQ(parameter("actionGroupKey0"), "0");
    EXPECT_EQ(read("EnxActionCommand_GroupKeyRemote"), "5");
    // A failing camera write reaches the host; the new value stays stored.
    rig->enxInjectFailure("Enx_writeCameraValue", ENX_ERR_INTERNAL);
    EXPECT_EQ(failureText([&] { write("EnxActionCommand_DeviceKeyRemote", "12"); }),
              "AIKException: Feature could not be written. (enx error code: -1018)");
    EXPECT_EQ(read("EnxActionCommand_DeviceKeyRemote"), "12");
    EXPECT_EQ(parameter("actionDeviceKey"), "11");
    // Text that is no unsigned number is refused before anything is sent.
    EXPECT_EQ(failureText([&] { write("EnxActionCommand_DeviceKeyRemote", "-1"); }),
              "AIKException: Feature could not be written. (Cannot parse char array to a number "
              "value)");
}

// Send goes over the port selected when the state was last applied, with the local values.
TEST_F(EnxActionCommandsTest, SendUsesTheSelectedPort) {
    write("PortIndex", "3");
    rig->enxCallCount("Enx_sendActionCommand");
    write("EnxActionCommand_DeviceKeyRemote", "11");
    write("EnxActionCommand_GroupKeyRemote", "5");
    write("EnxActionCommand_GroupMaskRemote", "1");
    execute("EnxActionCommand_ApplyGroupRemote");
    write("EnxActionCommand_DeviceKeyLocal", "11");
    write("EnxActionCommand_GroupKeyLocal", "5");
    write("EnxActionCommand_GroupMaskLocal", "3");
    execute("EnxActionCommand_Send");
    const auto arguments = rig->enxLastArguments("Enx_sendActionCommand");
    ASSERT_EQ(arguments.size(), 6u);
    EXPECT_EQ(arguments[0], reinterpret_cast<std::int64_t>(connector->boardHandle()));
    EXPECT_EQ(arguments[1], 3);
    EXPECT_EQ(arguments[2], 0xFFFFFFFFll);
    EXPECT_EQ(arguments[3], 11);
    EXPECT_EQ(arguments[4], 5);
    EXPECT_EQ(arguments[5], 3);
    const auto received = rig->enxActionCommands(0, 3, 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].acceptedGroup, 0);
    EXPECT_TRUE(rig->enxActionCommands(0, 0, 0).empty());
    rig->enxInjectFailure("Enx_sendActionCommand", ENX_ERR_INVALID_PORT);
    EXPECT_EQ(failureText([&] { execute("EnxActionCommand_Send"); }),
              "AIKException: Command could not be executed. (enx error code: -1005)");
}

// Outside CameraConnected all nine refuse, and a refused write sends nothing.
TEST_F(EnxActionCommandsTest, UnavailableWithoutAConnectedCamera) {
    write("PortIndex", "2");  // a port where "Detect" found no camera
    const std::int64_t writes = rig->enxCallCount("Enx_writeCameraValue");
    EXPECT_EQ(failureText([&] { execute("EnxActionCommand_Send"); }),
              "AIKException: Command could not be executed. (Feature is not available.)");
    EXPECT_EQ(failureText([&] { write("EnxActionCommand_DeviceKeyRemote", "4"); }),
              "AIKException: Feature could not be written. (Feature is not available.)");
    EXPECT_EQ(rig->enxCallCount("Enx_writeCameraValue"), writes);
    EXPECT_EQ(connector->actionCommands()->cameraHandle(), nullptr);
    write("PortIndex", "0");
    EXPECT_NE(connector->actionCommands()->cameraHandle(), nullptr);
    EXPECT_EQ(connector->actionCommands()->portIndex(), 0u);
    EXPECT_TRUE(vaxo::test::isAvailable(features(), "EnxActionCommand_ApplyGroupRemote"));
}

}  // namespace
