/*
 * Checks HtmlText::escape against a table of inputs: markup characters and both quote marks become
 * entity references, while tab, CR, LF and well-formed UTF-8 pass through unchanged. Every other
 * control byte, and every byte that is not part of a valid UTF-8 sequence, becomes one kFFFD.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/HtmlText.h"

namespace vaxo::test {
namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

// The table shows that each byte of a rejected sequence gets its own replacement: the overlong
// pair C0 AF yields two kFFFD, and the four-byte sequence above the limit yields four.
TEST(HtmlTextTest, EscapesMarkupAndReplacesWhatIsNotText) {
    const struct {
        const char* name;
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain", "VX-CXP4 process: 0 dma: 0", "VX-CXP4 process: 0 dma: 0"},
        {"markup", "<script>a & b</script>", "&lt;script&gt;a &amp; b&lt;/script&gt;"},
        {"quotes", "say \"x\" or 'y'", "say &quot;x&quot; or &#39;y&#39;"},
        {"an escape stays visible", "&amp;", "&amp;amp;"},
        {"white space", "a\tb\r\nc", "a\tb\r\nc"},
        {"control characters", std::string("a\x01") + '\0' + "\x1b\x7f",
         "a" + kFFFD + kFFFD + kFFFD + kFFFD},
        {"UTF-8 of two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E",
         "\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"Latin-1 byte", "caf\xE9", "caf" + kFFFD},
        {"cut short", "a\xE2\x82", "a" + kFFFD + kFFFD},
        {"lone continuation", "\x80x", kFFFD + "x"},
        {"overlong", "\xC0\xAF", kFFFD + kFFFD},
        {"surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlText::escape(c.text), c.escaped);
    }
}

}  // namespace
}  // namespace vaxo::test
