// Decimal text of the three number kinds: what a host write stores and what it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "errors/AIKException.h"
#include "features/NumberFeature.h"

namespace {

// A null readBack marks a refused write; cases are compared against it by pointer.
constexpr const char* kRefused = nullptr;

struct ParseCase {
    const char* text;
    const char* readBack;  // kRefused: the write fails and the old value 99 stays
};

// Each case runs on a fresh feature preset to 99. A refused write must throw an AIKException with
// the parse text, keep 99 and read back as "99". An accepted write must read back as the expected
// text.
template <typename T>
void checkCases(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        auto feature = std::make_shared<NumberFeature<T>>();
        feature->setReadable(true);
        feature->setWritable(true);
        feature->setAvailable(true);
        feature->value = 99;
        char buffer[256];
        if (c.readBack == kRefused) {
            try {
                feature->write(c.text);
                ADD_FAILURE() << "write was accepted";
            } catch (const AIKException& e) {
                EXPECT_STREQ(e.what(), "Cannot parse char array to a number value");
            }
            EXPECT_EQ(feature->value, T(99));
            feature->read(buffer);
            EXPECT_STREQ(buffer, "99");
        } else {
            feature->write(c.text);
            feature->read(buffer);
            EXPECT_STREQ(buffer, c.readBack);
        }
    }
}

// An int write accepts a leading '-' or '+', and '+' is dropped on read back. Text outside
// -2147483648 to 2147483647 is refused, and so are empty or blank text and text with a leading
// letter.
TEST(NumberFeatureTest, IntSkipsLeadingBlanksAndIgnoresTrailingText) {
    checkCases<int>({
        {"  42xyz", "42"},
        {"12abc", "12"},
        {"\t\n 5", "5"},
        {"-17", "-17"},
        {"+8", "8"},
        {"-2147483648", "-2147483648"},
        {"2147483647", "2147483647"},
        {"abc", kRefused},
        {"", kRefused},
        {"   ", kRefused},
        {"x42", kRefused},
        {"2147483648", kRefused},
        {"-2147483649", kRefused},
    });
}

// An unsigned int write refuses negative text, even after leading blanks, and refuses 2^32, one
// past the largest value.
TEST(NumberFeatureTest, UnsignedIntRefusesOutOfRangeAndNegativeText) {
    checkCases<unsigned int>({
        {"4294967295", "4294967295"},
        {" 0", "0"},
        {"4294967296", kRefused},  // 2^32
        {"abc", kRefused},
        {"-1", kRefused},
        {"  -5", kRefused},
    });
}

// 18446744073709551615 is 2^64 minus 1 and is accepted; one more is refused.
TEST(NumberFeatureTest, UnsignedLongLongTakesTheFull64BitRange) {
    checkCases<unsigned long long>({
        {"4294967296", "4294967296"},
        {"18446744073709551615", "18446744073709551615"},
        {"18446744073709551616", kRefused},
        {"-1", kRefused},
        {"abc", kRefused},
    });
}

// A value set directly by the owner reads back in plain decimal with its minus sign.
TEST(NumberFeatureTest, ReadFormatsOwnerValueInPlainDecimal) {
    NumberFeature<int> signedFeature;
    signedFeature.setReadable(true);
    signedFeature.setAvailable(true);
    signedFeature.value = -1234567;
    char buffer[256];
    signedFeature.read(buffer);
    EXPECT_STREQ(buffer, "-1234567");
    EXPECT_EQ(signedFeature.getType(), 2);
}

}  // namespace
