/*
 * Checks Base64::encode against the standard test vectors. These cover one or two padding
 * characters for input lengths that are not a multiple of three, and the '+' and '/' symbols
 * together with a zero byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Base64.h"

namespace vaxo::test {
namespace {

TEST(Base64Test, EncodesTheStandardVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xEF\xFF\x00", 4), "++//AA=="},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Base64::encode(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), text);
    }
}

}  // namespace
}  // namespace vaxo::test
