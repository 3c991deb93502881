/*
 * Tests an RvConfigurator attached to a DmaPort over a simulated triggered grabber whose frames
 * are 640 by 480 Gray8. A test chooses one library parameter by writing its name to RvFeatureKey,
 * then reads or writes that parameter through one of the typed value features: RvIntValue,
 * RvFloatValue or RvStringValue. The tests check the published feature list, the text conversion
 * for each parameter type, the arguments the simulator recorded for the set call, and the exact
 * failure texts of refused requests. Refused requests must leave the simulator's set-call count
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "rvlib/DmaPort.h"
#include "rvlib/RvConfigurator.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimGrabber.h"

namespace {

using vaxo::test::SimGrabber;

// Each test gets its own simulator, port and configurator. The members are built in declaration
// order, so sim exists before port asks it for its handle.
class ConfiguratorOnSimulator : public ::testing::Test {
  protected:
    ConfiguratorOnSimulator()
        : sim(SimGrabber::triggeredApplet(640, 480, "Gray8")),
          port(DmaPort::create(0, sim.handle())),
          configurator(RvConfigurator::create()) {
        // The port is attached in the body, after all three members exist, so every test starts
        // with a configurator that already has its DMA port.
        configurator->setDmaPort(port);
    }

    // The name written here picks the parameter that the value features act on. It stays in effect
    // until the next select.
    void select(const char* name) { configurator->features()->write("RvFeatureKey", name); }
    std::string read(const char* feature) {
        char value[256];
        // The '#' fill marks every byte the read did not write. The returned string ends at the
        // first NUL the read put in.
        std::memset(value, '#', sizeof(value));
        configurator->features()->read(feature, value);
        return value;
    }

    SimGrabber sim;
    std::shared_ptr<DmaPort> port;
    std::shared_ptr<RvConfigurator> configurator;
};

TEST_F(ConfiguratorOnSimulator, PublishesFourFeaturesInOrderWithTheirTypes) {
    auto features = configurator->features();
    // Exactly four features are published, and getName(i) gives them in this fixed order.
    ASSERT_EQ(features->count(), 4u);
    const char* names[] = {"RvFeatureKey", "RvStringValue", "RvIntValue", "RvFloatValue"};
    // These are the type codes reported per feature in the same order as names. Both text-valued
    // features share one code.
    const int types[] = {6, 6, 2, 3};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(features->getName(i), names[i]);
        EXPECT_EQ(features->getType(names[i]), types[i]);
    }
    // Attribute index 1 gives the descriptive text of a feature.
    EXPECT_EQ(features->getAttr("RvIntValue", 1), "Access integer parameter of the rvlib.");
}

TEST_F(ConfiguratorOnSimulator, ReadsAndWritesEveryValueType) {
    select("Width");  // library type 2
    EXPECT_EQ(read("RvIntValue"), "640");
    // Leading blanks are skipped and trailing non-digits ignored, so "  320abc" sets the width to
    // 320, as the port then reports.
    configurator->features()->write("RvIntValue", "  320abc");
    EXPECT_EQ(port->width(), 320u);
    select("TimestampOffset");  // type 3
    // A negative value written to a signed parameter reads back with its sign.
    configurator->features()->write("RvIntValue", "-7");
    EXPECT_EQ(read("RvIntValue"), "-7");
    select("PatternStep");  // type 4
    configurator->features()->write("RvIntValue", "3");
    EXPECT_EQ(read("RvIntValue"), "3");
    select("FrameRate");  // type 5
    configurator->features()->write("RvFloatValue", "12.5");
    // The value is compared after std::stod, because only the number is fixed here, not the digits
    // of its text.
    EXPECT_EQ(std::stod(read("RvFloatValue")), 12.5);
    select("ChannelLabel");  // type 6
    configurator->features()->write("RvStringValue", "left camera");
    EXPECT_EQ(read("RvStringValue"), "left camera");
    select("PixelFormat");  // type 1
    // A parameter of library type 1 is still read through RvIntValue and gives a plain number.
    EXPECT_EQ(read("RvIntValue"), "3");
}

TEST_F(ConfiguratorOnSimulator, TypeSevenIsWrittenAsUnsigned64BitCodeFour) {
    select("PayloadSize");
    // 640 × 480 pixels × 1 byte for Gray8 gives 307200.
    EXPECT_EQ(read("RvIntValue"), "307200");
    // The simulator keeps the payload size read-only; the call still shows how it was made.
    EXPECT_EQ(vaxo::test::failureText([&] { configurator->features()->write("RvIntValue", "12"); }),
              "AIKException: Feature could not be written. (rv error code: -2000)");
    // The simulator keeps the arguments of the last Rv_setParameterWithType call. Index 4 is the
    // type argument, the fifth one, as in Rv_setParameterWithType(grabber, id, &value, 0, type).
    const std::vector<std::int64_t> call = sim.lastArguments("Rv_setParameterWithType");
    ASSERT_EQ(call.size(), 5u);
    EXPECT_EQ(call[4], 4);
}

TEST_F(ConfiguratorOnSimulator, RefusalsCarryTheirTextsAndTouchNothing) {
    // This count is taken before any refusal, so the final check proves none of them reached
    // Rv_setParameterWithType.
    const std::int64_t setsBefore = sim.callCount("Rv_setParameterWithType");
    // Before any key: the empty name is unknown to the library.
    const std::string unknown =
        vaxo::test::failureText([&] { configurator->features()->write("RvIntValue", "1"); });
    // Only the prefix is compared, since the code after the minus sign comes from the simulator.
    // rfind(..., 0) == 0 means the text starts with it.
    EXPECT_EQ(unknown.rfind("AIKException: Feature could not be written. (rv error code: -", 0), 0u)
        << unknown;
    select("Width");
    char untouched[256];
    std::memset(untouched, '#', sizeof(untouched));
    EXPECT_EQ(
        vaxo::test::failureText([&] { configurator->features()->read("RvFloatValue", untouched); }),
        "AIKException: Feature could not be read. (Parameter is not a float type!)");
    // A refused read leaves the caller's buffer untouched.
    EXPECT_EQ(untouched[0], '#');
    EXPECT_EQ(
        vaxo::test::failureText([&] { configurator->features()->write("RvStringValue", "x"); }),
        "AIKException: Feature could not be written. (Parameter is not a string!)");
    // Unparsable text fails with a runtime_error during conversion, not with an AIKException from
    // the library.
    EXPECT_EQ(
        vaxo::test::failureText([&] { configurator->features()->write("RvIntValue", "abc"); }),
        "runtime_error: Cannot parse char array to number value");
    select("ChannelLabel");
    // A string parameter refuses an integer write even when the text parses as a number.
    EXPECT_EQ(vaxo::test::failureText([&] { configurator->features()->write("RvIntValue", "5"); }),
              "AIKException: Feature could not be written. (Parameter is not an integer type!)");
    EXPECT_EQ(sim.callCount("Rv_setParameterWithType"), setsBefore);
}

TEST_F(ConfiguratorOnSimulator, StringValueIsPassedAsTheHostsOwnText) {
    select("ChannelLabel");
    const char* text = "front";
    configurator->features()->write("RvStringValue", text);
    const std::vector<std::int64_t> call = sim.lastArguments("Rv_setParameter");
    ASSERT_GE(call.size(), 3u);
    // The simulator recorded the caller's own pointer, not a copy of the text.
    EXPECT_EQ(call[2], reinterpret_cast<std::int64_t>(text));
}

}  // namespace
