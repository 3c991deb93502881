/*
 * Checks parameter access in the simulated grabber against one applet. Its channel 0 is 640x480
 * Gray8 with a 4096x3072 maximum; channel 1 is 32x16 RGB24. The cases cover geometry limits, named
 * parameters of each value type, refused writes, string parameters and the length rules for
 * property text. The value helper turns a name into its id and reads the value property as text,
 * so most checks compare strings. Cases within a test run in order on the same grabber, so later
 * expectations depend on earlier writes.
 */
#include <cstring>
#include <string>

#include "tests/sim/SimFixture.h"

namespace vaxo::test {
namespace {

class ParameterTest : public SimFixture {
  protected:
    // If the name is unknown, the id is an error status and the property read fails. The EXPECT
    // reports the name and the helper returns the empty buffer.
    std::string value(const char* name, unsigned int dma = 0) {
        char text[256] = {};
        int length = sizeof text;
        const int id = Rv_getParameterIdByName(grabber_, name);
        EXPECT_EQ(Rv_getParameterPropertyEx(grabber_, id, RV_PROP_VALUE, dma, text, &length), RV_OK)
            << name;
        return text;
    }

    // The applet's software trigger and frame rate of 0 are the initial TriggerMode "1" and
    // FrameRate "0" expected below.
    RvGrabber* grabber_ = load(R"({"frameRate": 0, "triggerMode": "software", "processes": [
        {"dmas": [{"width": 640, "height": 480, "format": "Gray8", "maxWidth": 4096,
                   "maxHeight": 3072},
                  {"width": 32, "height": 16, "format": "RGB24"}]}]})");
};

// Width and height must be 1 up to the applet's maxWidth and maxHeight. Offsets must stay below
// those maxima. Formats 0 and 7 are refused.
TEST_F(ParameterTest, GeometryWritesAreCheckedAgainstTheSensor) {
    struct Case {
        int id;
        uint32_t value;
        int status;
    } cases[] = {
        {RV_WIDTH, 0, RV_ERR_INVALID_VALUE},
        {RV_WIDTH, 4097, RV_ERR_INVALID_VALUE},
        {RV_WIDTH, 4096, RV_OK},
        {RV_HEIGHT, 3073, RV_ERR_INVALID_VALUE},
        {RV_HEIGHT, 1, RV_OK},
        {RV_XOFFSET, 4096, RV_ERR_INVALID_VALUE},
        {RV_XOFFSET, 4095, RV_OK},
        {RV_YOFFSET, 3072, RV_ERR_INVALID_VALUE},
        {RV_YOFFSET, 3071, RV_OK},
        {RV_FORMAT, 0, RV_ERR_INVALID_VALUE},
        {RV_FORMAT, 7, RV_ERR_INVALID_VALUE},
        {RV_FORMAT, RV_FORMAT_COL48, RV_OK},
    };
    // Writes take effect in turn, so each before value reflects the accepted writes of earlier
    // cases. After a refused write, the parameter must still hold its before value.
    for (const auto& c : cases) {
        uint32_t before = 0;
        ASSERT_EQ(Rv_getParameter(grabber_, c.id, &before, 0), RV_OK);
        EXPECT_EQ(Rv_setParameter(grabber_, c.id, &c.value, 0), c.status) << c.id << "=" << c.value;
        uint32_t after = 0;
        ASSERT_EQ(Rv_getParameter(grabber_, c.id, &after, 0), RV_OK);
        EXPECT_EQ(after, c.status == RV_OK ? c.value : before) << c.id << "=" << c.value;
    }
    // Relies on the accepted writes above: width 4096, height 1, format COL48.
    EXPECT_EQ(value("PayloadSize"), "24576");  // 4096 x 1 pixels of 6 bytes
    EXPECT_EQ(value("Width", 1), "32");        // the other channel keeps its own
    uint32_t anything = 1;
    EXPECT_EQ(Rv_setParameter(grabber_, 4711, &anything, 0), RV_ERR_INVALID_PARAMETER);
    // The channel count can be read but not written.
    EXPECT_EQ(Rv_setParameter(grabber_, RV_NR_OF_DMAS, &anything, 0), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_getParameter(grabber_, 4711, &anything, 0), RV_ERR_INVALID_PARAMETER);
}

// One parameter of every library value type: its type property, its value text, a typed write
// and the text read back.
TEST_F(ParameterTest, NamedParametersOfEveryType) {
    const int32_t triggerMode = 0;
    const uint32_t width = 320;
    const int64_t offset = -5000000000;
    const uint64_t step = 7;
    const double frameRate = 29.97;
    const char* label = "left camera";
    const uint64_t payload = 1;
    struct Case {
        const char* name;
        int id;
        const char* type;
        const char* initial;
        const void* written;
        int writeType;
        int status;
        const char* after;
    } cases[] = {
        {"TriggerMode", 5000, "1", "1", &triggerMode, RV_PARAM_INT, RV_OK, "0"},
        {"Width", RV_WIDTH, "2", "640", &width, RV_PARAM_UINT, RV_OK, "320"},
        {"TimestampOffset", 5002, "3", "0", &offset, RV_PARAM_INT64, RV_OK, "-5000000000"},
        {"PatternStep", 5003, "4", "1", &step, RV_PARAM_UINT64, RV_OK, "7"},
        {"FrameRate", 5001, "5", "0", &frameRate, RV_PARAM_DOUBLE, RV_OK, "29.97"},
        {"ChannelLabel", 5004, "6", "", label, RV_PARAM_STRING, RV_OK, "left camera"},
        {"PayloadSize", 5005, "7", "153600", &payload, RV_PARAM_UINT64, RV_ERR_INVALID_PARAMETER,
         "153600"},  // read only: 320 x 480 Gray8
    };
    // The type property is a single digit, so its length is 2 including the terminator. Cases run
    // in order, so PayloadSize already reflects the width written two cases earlier.
    for (const auto& c : cases) {
        EXPECT_EQ(Rv_getParameterIdByName(grabber_, c.name), c.id) << c.name;
        char type[8] = {};
        int length = sizeof type;
        EXPECT_EQ(Rv_getParameterProperty(grabber_, c.id, RV_PROP_TYPE, type, &length), RV_OK);
        EXPECT_STREQ(type, c.type) << c.name;
        EXPECT_EQ(length, 2) << c.name;
        EXPECT_EQ(value(c.name), c.initial);
        EXPECT_EQ(Rv_setParameterWithType(grabber_, c.id, c.written, 0, c.writeType), c.status)
            << c.name;
        EXPECT_EQ(value(c.name), c.after);
    }
    // A typed 64-bit read of the read-only size returns the same number as its text.
    uint64_t size = 0;
    EXPECT_EQ(Rv_getParameterWithType(grabber_, 5005, &size, 0, RV_PARAM_UINT64), RV_OK);
    EXPECT_EQ(size, 153600u);
}

TEST_F(ParameterTest, WrongTypesUnknownNamesAndOutOfRangeValuesAreRefused) {
    // Unknown, empty and null names all return the error status in place of an id.
    EXPECT_EQ(Rv_getParameterIdByName(grabber_, "Gain"), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_getParameterIdByName(grabber_, ""), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_getParameterIdByName(grabber_, nullptr), RV_ERR_INVALID_PARAMETER);

    const int32_t two = 2;
    const double negative = -1.0;
    const double rate = 10.0;
    // 256 characters are over the limit for ChannelLabel.
    const std::string longLabel(256, 'x');
    struct Case {
        int id;
        const void* value;
        int type;
        int status;
    } cases[] = {
        {5000, &two, RV_PARAM_INT, RV_ERR_INVALID_VALUE},
        {5001, &negative, RV_PARAM_DOUBLE, RV_ERR_INVALID_VALUE},
        {5004, longLabel.c_str(), RV_PARAM_STRING, RV_ERR_INVALID_VALUE},
        {5001, &two, RV_PARAM_INT, RV_ERR_INVALID_PARAMETER},
        {RV_WIDTH, &rate, RV_PARAM_DOUBLE, RV_ERR_INVALID_PARAMETER},
        {5000, &two, 9, RV_ERR_INVALID_PARAMETER},
        {4711, &two, RV_PARAM_INT, RV_ERR_INVALID_PARAMETER},
    };
    // Each write is refused for a bad value, a type the parameter does not have, a type code the
    // library does not know (9) or an unknown id. The checks after the loop confirm that nothing
    // changed.
    for (const auto& c : cases) {
        EXPECT_EQ(Rv_setParameterWithType(grabber_, c.id, c.value, 0, c.type), c.status)
            << c.id << " type " << c.type;
    }
    EXPECT_EQ(value("TriggerMode"), "1");
    EXPECT_EQ(value("FrameRate"), "0");
    EXPECT_EQ(value("ChannelLabel"), "");

    double read = 0;
    // A double parameter cannot be read as int or through the untyped Rv_getParameter. It cannot
    // be written through the untyped Rv_setParameter either.
    EXPECT_EQ(Rv_getParameterWithType(grabber_, 5001, &read, 0, RV_PARAM_INT),
              RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_getParameter(grabber_, 5001, &read, 0), RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_setParameter(grabber_, 5001, &rate, 0), RV_ERR_INVALID_PARAMETER);
    // Channel 7 does not exist in this applet.
    EXPECT_EQ(Rv_setParameterWithType(grabber_, RV_WIDTH, &rate, 7, RV_PARAM_UINT),
              RV_ERR_INVALID_PARAMETER);
}

TEST_F(ParameterTest, StringParameterTakesTheTextPointerItself) {
    const char* text = "right";
    // The string is passed as the char pointer itself, not as a pointer to it, and it is set on
    // channel 1 only.
    EXPECT_EQ(Rv_setParameter(grabber_, 5004, text, 1), RV_OK);
    EXPECT_EQ(value("ChannelLabel", 1), "right");
    EXPECT_EQ(value("ChannelLabel", 0), "");
    char recorded[16];
    unsigned int length = sizeof recorded;
    // The simulator records the text that was passed, so it can be read back as the last text of
    // Rv_setParameter.
    EXPECT_EQ(RvSim_lastText("Rv_setParameter", recorded, &length), RV_OK);
    EXPECT_STREQ(recorded, "right");
}

TEST_F(ParameterTest, PropertyTextMustFitTheGivenLength) {
    const int id = Rv_getParameterIdByName(grabber_, "Width");
    char text[8];
    // The value "640" needs 4 bytes, so the first read fails and sets length to 4. The second read
    // then fits.
    int length = 3;  // "640" needs 4 bytes
    EXPECT_EQ(Rv_getParameterPropertyEx(grabber_, id, RV_PROP_VALUE, 0, text, &length),
              RV_ERR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(Rv_getParameterPropertyEx(grabber_, id, RV_PROP_VALUE, 0, text, &length), RV_OK);
    EXPECT_STREQ(text, "640");
    // A null buffer, an unknown property code (7) and an unknown id (4711) are each refused as an
    // invalid parameter.
    EXPECT_EQ(Rv_getParameterPropertyEx(grabber_, id, RV_PROP_VALUE, 0, nullptr, &length),
              RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_getParameterPropertyEx(grabber_, id, 7, 0, text, &length),
              RV_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Rv_getParameterProperty(grabber_, 4711, RV_PROP_TYPE, text, &length),
              RV_ERR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace vaxo::test
