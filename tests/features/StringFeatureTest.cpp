// Text values: stored whole, handed to the host cut to its 255-character buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "features/StringFeature.h"

namespace {

class StringFeatureTest : public ::testing::Test {
  protected:
    StringFeatureTest() {
        feature.setReadable(true);
        feature.setWritable(true);
        feature.setAvailable(true);
    }

    StringFeature feature;
};

TEST_F(StringFeatureTest, ReadCutsTo255CharactersAndNeverPassesTheBuffer) {
    const std::string longText = std::string(255, 'a') + std::string(45, 'b');
    feature.write(longText.c_str());
    EXPECT_EQ(feature.value, longText);  // stored whole

    char buffer[300];
    std::memset(buffer, '#', sizeof buffer);
    feature.read(buffer);
    EXPECT_EQ(std::string(buffer), std::string(255, 'a'));
    EXPECT_EQ(buffer[256], '#');  // nothing written past the 256-byte host buffer
}

TEST_F(StringFeatureTest, ShortAndEmptyTextsRoundTrip) {
    char buffer[256];
    for (const char* text : {"Camera 1", "", " padded "}) {
        feature.write(text);
        feature.read(buffer);
        EXPECT_STREQ(buffer, text);
    }
}

}  // namespace
