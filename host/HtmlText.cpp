/*
 * Escapes text for HTML in one pass: markup characters become references, control bytes and every
 * byte that starts no well-formed UTF-8 sequence become the replacement character, and valid
 * multi-byte sequences are copied whole.
 */
#include "host/HtmlText.h"

#include <cstdint>

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence that starts at `at` (2 to 4), or 0 for none:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t multiByteLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    // These bounds apply to the second byte only: below A0 after E0, or below 90 after F0, the
    // value would fit a shorter form; above 9F after ED it would be a surrogate; above 8F after F4
    // it would pass U+10FFFF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // This is checked before any continuation byte is read, so a sequence cut off by the end of
    // the text is rejected without reading past it.
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string HtmlText::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto code = static_cast<std::uint8_t>(c);
        if (code >= 0x80) {
            const std::size_t length = multiByteLength(text, at);
            // An invalid byte is replaced alone and scanning resumes at the next byte, so "\xC3A"
            // becomes the replacement character followed by A.
            if (length == 0) {
                out += kReplacement;
                ++at;
            } else {
                out.append(text, at, length);
                at += length;
            }
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\t':
            case '\n':
            case '\r':
                out += c;
                break;
            default:
                if (code < 0x20 || code == 0x7F) {
                    out += kReplacement;
                } else {
                    out += c;
                }
        }
        ++at;
    }
    return out;
}
