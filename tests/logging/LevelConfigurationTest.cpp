// The dispatcher's QUELLOR_LEVELS parser: what it takes, and what it skips with a message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "sim/quellor/LevelConfiguration.h"

namespace {

using quellor::LevelConfiguration;

// The threshold a logger gets when no entry matches it. It differs from every level the table sets
// for vaxo.X, so a skipped entry shows up as 4 and cannot pass for a taken one.
constexpr std::uint32_t kDefault = 4;

// One row of the table: the text given to parse, then what thresholdFor("vaxo.X") and the skip
// messages must be afterwards.
struct LevelCase {
    const char* name;
    const char* levels;       // the whole QUELLOR_LEVELS text
    std::uint32_t threshold;  // of the logger "vaxo.X" afterwards
    // Matched with EndsWith, so only the reason at the end of the message has to agree, not the
    // quoted entry before it.
    const char* skipped;      // the message's reason, or null when nothing is skipped
};

// Lets gtest print a failing case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const LevelCase& c) { return out << c.name; }

class LevelText : public ::testing::TestWithParam<LevelCase> {};

// parse returns one message per skipped entry. So the case checks the resulting threshold, and
// then either no message or exactly one that ends with the expected reason.
TEST_P(LevelText, IsTakenOrSkippedWithAMessage) {
    const LevelCase& c = GetParam();
    LevelConfiguration configuration(kDefault);
    const std::vector<std::string> skipped = configuration.parse(c.levels);
    EXPECT_EQ(configuration.thresholdFor("vaxo.X"), c.threshold);
    if (c.skipped == nullptr) {
        EXPECT_THAT(skipped, ::testing::IsEmpty());
    } else {
        EXPECT_THAT(skipped, ::testing::ElementsAre(::testing::EndsWith(c.skipped)));
    }
}

// The name generator turns each case's name into its test name, so names must stay unique
// identifiers. In BadEntryLeavesTheOthers the good entry vaxo.*=2 still applies. WouldWrapToOne is
// 2^32 + 1, which a 32-bit wraparound would turn into 1.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelText,
    ::testing::Values(
        LevelCase{"Plain", "vaxo.X=1", 1, nullptr}, LevelCase{"Blanks", " vaxo.X = 5 ", 5, nullptr},
        LevelCase{"LeadingZeros", "vaxo.X=007", 7, nullptr},
        LevelCase{"Zero", "vaxo.X=0", 0, nullptr},
        LevelCase{"Largest", "vaxo.X=4294967295", 4294967295u, nullptr},
        LevelCase{"EmptyEntriesAreNoEntries", ",vaxo.X=2,,", 2, nullptr},
        LevelCase{"OneAboveTheLargest", "vaxo.X=4294967296", kDefault, "out of range"},
        LevelCase{"WouldWrapToOne", "vaxo.X=4294967297", kDefault, "out of range"},
        LevelCase{"TwentyDigits", "vaxo.X=99999999999999999999", kDefault, "out of range"},
        LevelCase{"EmptyLevel", "vaxo.X=", kDefault, "no level"},
        LevelCase{"Negative", "vaxo.X=-1", kDefault, "not a decimal number"},
        LevelCase{"Signed", "vaxo.X=+1", kDefault, "not a decimal number"},
        LevelCase{"TrailingText", "vaxo.X=1x", kDefault, "not a decimal number"},
        LevelCase{"Hexadecimal", "vaxo.X=0x1", kDefault, "not a decimal number"},
        LevelCase{"InnerBlank", "vaxo.X=1 2", kDefault, "not a decimal number"},
        LevelCase{"NoEquals", "vaxo.X", kDefault, "no '='"},
        LevelCase{"NoName", "=1", kDefault, "no logger name"},
        LevelCase{"BadEntryLeavesTheOthers", "vaxo.*=2,vaxo.X=99999999999", 2, "out of range"}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// The blanks around " b=-3 " are trimmed before the entry is quoted. The valid a and c entries
// around it add no message.
TEST(LevelConfiguration, MessageNamesTheSkippedEntry) {
    LevelConfiguration configuration(kDefault);
    EXPECT_THAT(configuration.parse("a=1, b=-3 ,c=2"),
                ::testing::ElementsAre("entry 'b=-3' skipped: the level is not a decimal number"));
}

// "*" matches everything; patterns ending in '*' match by prefix, and an exact name also competes.
// The longest matching pattern decides.
TEST(LevelConfiguration, LongestPatternWinsAndExactBeatsPrefixOfSameLength) {
    LevelConfiguration configuration(kDefault);
    ASSERT_THAT(configuration.parse("*=3,vaxo.*=2,vaxo.Orvex.DmaPort=5,vaxo.Orvex.DmaPort*=1"),
                ::testing::IsEmpty());
    // "other" matches only "*", so it gets 3.
    EXPECT_EQ(configuration.thresholdFor("other"), 3u);
    EXPECT_EQ(configuration.thresholdFor("vaxo.Orvex.Feature"), 2u);
    // Both "vaxo.Orvex.DmaPort" and "vaxo.Orvex.DmaPort*" match with the same length before the
    // star. The exact entry wins, giving 5 rather than 1.
    EXPECT_EQ(configuration.thresholdFor("vaxo.Orvex.DmaPort"), 5u);
    // "vaxo.Orvex.DmaPort*" is a longer match than "vaxo.*", so this name gets 1 and not 2.
    EXPECT_EQ(configuration.thresholdFor("vaxo.Orvex.DmaPort2"), 1u);
}

}  // namespace
