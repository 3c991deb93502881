// Commands run their function on execute and have no value.
#include <gtest/gtest.h>

#include "features/CommandFeature.h"
#include "tests/support/FailureText.h"

namespace {

using vaxo::test::failureText;

// With all three flags set, every failure below comes from the command itself and not from the
// access checks.
class CommandFeatureTest : public ::testing::Test {
  protected:
    CommandFeatureTest() {
        feature.setReadable(true);
        feature.setWritable(true);
        feature.setAvailable(true);
    }

    CommandFeature feature;
};

// Each execute runs the stored function once, so two calls give 2. Commands report type code 4.
TEST_F(CommandFeatureTest, ExecuteRunsTheFunctionSet) {
    int runs = 0;
    feature.setFunction([&] { ++runs; });
    feature.execute();
    feature.execute();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(feature.getType(), 4);
}

// With no function set, execute throws a runtime_error. Read and write stay unimplemented for
// commands even when the command is readable and writable.
TEST_F(CommandFeatureTest, NewCommandAndValueAccessFailWithTheirTexts) {
    char buffer[256];
    EXPECT_EQ(failureText([&] { feature.execute(); }),
              "runtime_error: No function is defined for the command.");
    EXPECT_EQ(failureText([&] { feature.read(buffer); }),
              "runtime_error: Read function is not implemented for command feature.");
    EXPECT_EQ(failureText([&] { feature.write("1"); }),
              "runtime_error: Write function is not implemented for command feature.");
}

}  // namespace
