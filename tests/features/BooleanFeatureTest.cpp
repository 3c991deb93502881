// The boolean text convention: "True" and "False", and only the exact text "True" is true.
#include <gtest/gtest.h>

#include <string>

#include "features/BooleanFeature.h"

namespace {

TEST(BooleanFeatureTest, OnlyExactTrueStoresTrue) {
    struct Case {
        const char* text;
        bool stored;
        const char* readBack;
    };
    const Case cases[] = {
        {"True", true, "True"},    {"true", false, "False"},  {"TRUE", false, "False"},
        {"1", false, "False"},     {"True ", false, "False"}, {" True", false, "False"},
        {"False", false, "False"}, {"", false, "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        BooleanFeature feature;
        feature.setReadable(true);
        feature.setWritable(true);
        feature.setAvailable(true);
        feature.value = !c.stored;  // so that every write visibly stores
        feature.write(c.text);
        EXPECT_EQ(feature.value, c.stored);
        char buffer[256];
        feature.read(buffer);
        EXPECT_STREQ(buffer, c.readBack);
    }
}

}  // namespace
