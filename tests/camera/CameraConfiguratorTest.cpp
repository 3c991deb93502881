// Camera parameters by name through the configurator of each kind, against the simulated camera
// libraries.
#include <gtest/gtest.h>

#include <string>

#include "camera/EnxCameraConnector.h"
#include "camera/OcmCameraConnector.h"
#include "tests/camera/CameraConnectorFixture.h"

namespace {

using vaxo::test::failureText;

// One read or write of a camera value, with what the host and the camera see afterwards.
struct ValueCase {
    // Label passed to SCOPED_TRACE, so a failing expectation names its row.
    const char* what;
    // Camera parameter name written to "CameraFeatureKey" before the row's read or write.
    const char* key;
    // Configurator feature that carries the value; its type must match the parameter, or the
    // access fails as in the "wrong type" row.
    const char* feature;
    const char* written;  // null: a read
    // Compared exactly with the text failureText returns; a text that contains "Value cannot be
    // parsed" also makes runCases check that no setter was called.
    std::string failure;  // "no exception" or the host's error text
    // Expected text of a fresh read of the feature after the step; null skips that read.
    const char* hostReads;
    const char* cameraHolds;  // the simulator's text of the parameter afterwards
};

// Expected result of failureText when the row's read or write throws nothing.
constexpr const char* kOk = "no exception";

class EnxCameraConfiguratorTest : public vaxo::test::CameraConnectorFixture<EnxCameraConnector> {
  public:
    // The simulator's text of a parameter, always at indices 0, 0, 0, whatever PortIndex a case
    // selects later.
    std::string parameter(const char* name) const { return rig->enxParameter(0, 0, 0, name); }
    // Total calls to the five typed setters; runCases compares it before and after a row. Getters
    // are not counted, so reads leave it unchanged.
    std::int64_t setterCalls() const {
        std::int64_t calls = 0;
        for (const char* op : {"Enx_setIntegerValue", "Enx_setFloatValue", "Enx_setBooleanValue",
                               "Enx_setStringValue", "Enx_setEnumerationValue"}) {
            calls += rig->enxCallCount(op);
        }
        return calls;
    }
};

class OcmCameraConfiguratorTest : public vaxo::test::CameraConnectorFixture<OcmCameraConnector> {
  public:
    // Same lookup as the other fixture, but at indices 1, 0, 0, matching board 1 that the Ocm
    // cases load.
    std::string parameter(const char* name) const { return rig->ocmParameter(1, 0, 0, name); }
    std::int64_t setterCalls() const {
        std::int64_t calls = 0;
        for (const char* op : {"Ocm_setIntegerValue", "Ocm_setFloatValue", "Ocm_setBooleanValue",
                               "Ocm_setStringValue", "Ocm_setEnumerationValue"}) {
            calls += rig->ocmCallCount(op);
        }
        return calls;
    }
};

// Runs the rows in order on one camera, so each row's expected values start from what the row
// before left. For example, after " 42" and then "12abc" the gain holds 12, and the failing "abc"
// and "49" rows still expect 12.
template <typename Fixture>
void runCases(Fixture& test, const std::vector<ValueCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This key write sits outside failureText, so every row expects it to succeed, even for
        // "NoSuchParameter". The error shows up only when the value feature is accessed.
        test.write("CameraFeatureKey", c.key);
        // The snapshot is taken after the key write, so only the row's own step is measured.
        const std::int64_t settersBefore = test.setterCalls();
        const std::string result = failureText([&] {
            if (c.written != nullptr) {
                test.write(c.feature, c.written);
            } else {
                test.read(c.feature);
            }
        });
        EXPECT_EQ(result, c.failure);
        // Text that does not parse never reaches the camera.
        if (c.failure.find("Value cannot be parsed") != std::string::npos) {
            EXPECT_EQ(test.setterCalls(), settersBefore);
        }
        // A null hostReads skips the re-read. This matters for rows whose read itself fails.
        if (c.hostReads != nullptr) {
            EXPECT_EQ(test.read(c.feature), c.hostReads);
        }
        if (c.cameraHolds != nullptr) {
            EXPECT_EQ(test.parameter(c.key), c.cameraHolds);
        }
    }
}

// The rows append the detail and the closing parenthesis to these prefixes.
const std::string kWriteFailed = "AIKException: Feature could not be written. (";
const std::string kReadFailed = "AIKException: Feature could not be read. (";

TEST_F(EnxCameraConfiguratorTest, ValuesOfEveryTypeCrossAsText) {
    connectCameras(0, vaxo::test::kFourPortApplet);
    const std::string notParsed = kWriteFailed + "Value cannot be parsed)";
    // The row named as cut expects a read to give back exactly these 255 characters.
    const std::string longText(255, 'x');
    // The float rows show the two sides formatting differently: "2.5e3" reads back as "2500" from
    // the host, while the simulator holds "2.5e+03".
    const std::vector<ValueCase> cases = {
        {"integer read", "Gain", "CameraIntValue", nullptr, kOk, "5", "5"},
        {"integer with a blank", "Gain", "CameraIntValue", " 42", kOk, "42", "42"},
        {"integer with trailing text", "Gain", "CameraIntValue", "12abc", kOk, "12", "12"},
        {"integer of letters", "Gain", "CameraIntValue", "abc", notParsed, "12", "12"},
        {"integer out of range", "Gain", "CameraIntValue", "49",
         (kWriteFailed + "enx error code: -1013)"), "12", "12"},
        {"float read", "ExposureTime", "CameraFloatValue", nullptr, kOk, "1234.57", nullptr},
        {"float write", "ExposureTime", "CameraFloatValue", "2.5e3", kOk, "2500", "2.5e+03"},
        {"float of letters", "ExposureTime", "CameraFloatValue", "fast", notParsed, "2500",
         "2.5e+03"},
        {"boolean read", "ReverseX", "CameraBooleanValue", nullptr, kOk, "False", "false"},
        {"boolean True", "ReverseX", "CameraBooleanValue", "True", kOk, "True", "true"},
        {"boolean lower case", "ReverseX", "CameraBooleanValue", "true", notParsed, "True", "true"},
        {"boolean digit", "ReverseX", "CameraBooleanValue", "0", notParsed, "True", "true"},
        {"boolean False", "ReverseX", "CameraBooleanValue", "False", kOk, "False", "false"},
        {"string", "DeviceUserID", "CameraStringValue", "line 7", kOk, "line 7", "line 7"},
        {"long string read is cut", "DeviceDescription", "CameraStringValue", nullptr, kOk,
         longText.c_str(), nullptr},
        {"enumeration read", "PixelFormat", "CameraEnumerationValue", nullptr, kOk, "Mono8",
         "Mono8"},
        {"enumeration write", "PixelFormat", "CameraEnumerationValue", "Mono12", kOk, "Mono12",
         "Mono12"},
        {"enumeration without that entry", "PixelFormat", "CameraEnumerationValue", "Mono99",
         (kWriteFailed + "enx error code: -1014)"), "Mono12", "Mono12"},
        {"unknown parameter", "NoSuchParameter", "CameraIntValue", nullptr,
         (kReadFailed + "enx error code: -1011)"), nullptr, nullptr},
        {"wrong type", "Gain", "CameraStringValue", nullptr,
         (kReadFailed + "enx error code: -1012)"), nullptr, nullptr},
    };
    runCases(*this, cases);
    // The rejected "Mono99" did reach the camera library as the last enumeration set, unlike text
    // that fails to parse, which never gets past the adapter.
    EXPECT_EQ(rig->enxLastText("Enx_setEnumerationValue"), "PixelFormat=Mono99");
}

TEST_F(EnxCameraConfiguratorTest, CommandsTypesAndAvailability) {
    connectCameras(0, vaxo::test::kFourPortApplet);
    write("CameraFeatureKey", "UserSetLoad");
    // One execution shows up three ways: one library call, the parameter text "1", and the
    // camera's counter at 1.
    execute("CameraCommand");
    EXPECT_EQ(rig->enxCallCount("Enx_executeCommand"), 1);
    EXPECT_EQ(parameter("UserSetLoad"), "1");
    EXPECT_EQ(rig->enxCamera(0, 0, 0).commandsExecuted, 1u);
    // A command feature executes but refuses reads.
    EXPECT_EQ(failureText([&] { read("CameraCommand"); }),
              kReadFailed + "Feature is not readable.)");
    write("CameraFeatureKey", "NoSuchCommand");
    EXPECT_EQ(failureText([&] { execute("CameraCommand"); }),
              "AIKException: Command could not be executed. (enx error code: -1011)");
    // The type codes that getType returns, checked as they stand; the key, string and enumeration
    // features all report 6.
    struct Type {
        const char* name;
        int type;
    } types[] = {{"CameraFeatureKey", 6},      {"CameraStringValue", 6},  {"CameraIntValue", 2},
                 {"CameraFloatValue", 3},      {"CameraBooleanValue", 5}, {"CameraCommand", 4},
                 {"CameraEnumerationValue", 6}};
    for (const auto& t : types) EXPECT_EQ(features().getType(t.name), t.type) << t.name;
    // Even the enumeration feature refuses getValidEnum.
    EXPECT_EQ(failureText([&] { features().getValidEnum("CameraEnumerationValue", 0); }),
              "AIKException: Feature is not a valid enum type.");
    // Back in NotInitialized every configurator feature refuses; the key keeps its text.
    execute("CloseCameraConnector");
    for (const auto& t : types) {
        EXPECT_FALSE(vaxo::test::isAvailable(features(), t.name)) << t.name;
    }
    EXPECT_EQ(failureText([&] { read("CameraFeatureKey"); }),
              kReadFailed + "Feature is not available.)");
    EXPECT_EQ(failureText([&] { write("CameraIntValue", "1"); }),
              kWriteFailed + "Feature is not available.)");
    // Readability stays true while the feature is unavailable, so the refusals above come from
    // availability alone.
    EXPECT_EQ(features().getFeature("CameraFeatureKey")->isReadable(), true);
    // Initialising again and one "Detect" restore the features. The key then reads back the last
    // text written before the close.
    execute("InitializeCameraConnector");
    execute("Detect");
    EXPECT_EQ(read("CameraFeatureKey"), "NoSuchCommand");
}

// The configurator follows the selection: another port, another camera.
TEST_F(EnxCameraConfiguratorTest, FollowsTheSelectedCamera) {
    connectCameras(0, vaxo::test::kFourPortApplet);
    write("CameraFeatureKey", "DeviceModelName");
    EXPECT_EQ(read("CameraStringValue"), "Lynx A");
    // Port 3 selects a different camera, so the same key now reads that camera's model name, and
    // writing it is refused with -1015.
    write("PortIndex", "3");
    EXPECT_EQ(read("CameraStringValue"), "Lynx D");
    EXPECT_EQ(failureText([&] { write("CameraStringValue", "renamed"); }),
              kWriteFailed + "enx error code: -1015)");
}

// The Ocm rows cover "-0" reading back as "0" and an empty boolean failing to parse.
TEST_F(OcmCameraConfiguratorTest, ValuesOfEveryTypeCrossAsText) {
    connectCameras(1, vaxo::test::kThreePortApplet);
    const std::string notParsed = kWriteFailed + "Value cannot be parsed)";
    const std::vector<ValueCase> cases = {
        {"integer read", "Gain", "CameraIntValue", nullptr, kOk, "5", "5"},
        {"integer write", "Gain", "CameraIntValue", "-0", kOk, "0", "0"},
        {"integer of letters", "Gain", "CameraIntValue", "x1", notParsed, "0", "0"},
        {"integer below range", "Gain", "CameraIntValue", "-1",
         (kWriteFailed + "ocm error code: -3013)"), "0", "0"},
        {"float read, six digits", "ExposureTime", "CameraFloatValue", nullptr, kOk, "0.000123457",
         nullptr},
        {"float write", "ExposureTime", "CameraFloatValue", "0.5", kOk, "0.5", "0.5"},
        {"boolean read", "ReverseX", "CameraBooleanValue", nullptr, kOk, "True", "true"},
        {"boolean False", "ReverseX", "CameraBooleanValue", "False", kOk, "False", "false"},
        {"boolean empty", "ReverseX", "CameraBooleanValue", "", notParsed, "False", "false"},
        {"string", "DeviceUserID", "CameraStringValue", "cx 1", kOk, "cx 1", "cx 1"},
        {"enumeration read", "PixelFormat", "CameraEnumerationValue", nullptr, kOk, "Mono12",
         "Mono12"},
        {"enumeration write", "PixelFormat", "CameraEnumerationValue", "Mono8", kOk, "Mono8",
         "Mono8"},
        {"unknown parameter", "NoSuchParameter", "CameraFloatValue", nullptr,
         (kReadFailed + "ocm error code: -3011)"), nullptr, nullptr},
    };
    runCases(*this, cases);
    // A command on board 1's camera, counted through the same indices 1, 0, 0 that parameter()
    // uses.
    write("CameraFeatureKey", "UserSetLoad");
    execute("CameraCommand");
    EXPECT_EQ(rig->ocmCamera(1, 0, 0).commandsExecuted, 1u);
}

}  // namespace
