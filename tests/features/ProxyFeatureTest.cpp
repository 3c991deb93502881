// Proxies forward to the functions their creator binds; unbound ones refuse with AIKException.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "features/ProxyFeature.h"
#include "tests/support/FailureText.h"

namespace {

using vaxo::test::failureText;

// Each test starts from a fresh ProxyFeature marked readable, writable and available, so read,
// write and execute are reached with those flags on.
class ProxyFeatureTest : public ::testing::Test {
  protected:
    ProxyFeatureTest() {
        feature.setReadable(true);
        feature.setWritable(true);
        feature.setAvailable(true);
    }

    ProxyFeature feature;
};

// Until setType is called the type is -1. Each of read, write and execute throws, and the text
// that failureText reports must be the same refusal each time.
TEST_F(ProxyFeatureTest, NewProxyRefusesEveryOperationAndHasNoType) {
    EXPECT_EQ(feature.getType(), -1);
    char buffer[256];
    const std::string refused = "AIKException: This function is not implemented.";
    EXPECT_EQ(failureText([&] { feature.read(buffer); }), refused);
    EXPECT_EQ(failureText([&] { feature.write("1"); }), refused);
    EXPECT_EQ(failureText([&] { feature.execute(); }), refused);
}

TEST_F(ProxyFeatureTest, ForwardsBufferTextAndExecute) {
    std::string written;
    int executed = 0;
    feature.setReadFunction([](char* buffer) { std::strcpy(buffer, "3.5"); });
    feature.setWriteFunction([&](const char* text) { written = text; });
    feature.setExecuteFunction([&] { ++executed; });
    feature.setType(3);

    // Starts empty so the "3.5" checked below can only come from the bound read function.
    char buffer[256] = "";
    feature.read(buffer);
    feature.write("1.25");
    feature.execute();
    EXPECT_STREQ(buffer, "3.5");
    EXPECT_EQ(written, "1.25");
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(feature.getType(), 3);
}

}  // namespace
