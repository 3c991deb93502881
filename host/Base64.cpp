/*
 * Encodes bytes as padded Base64, turning each 3 bytes into 4 characters indexed from kAlphabet.
 */
#include "host/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string Base64::encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // The exact output length: 5 bytes give (5+2)/3*4 = 8 characters, one full group plus one
    // padded group.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    // Every 3 bytes become 4 characters of 6 bits each.
    for (; at + 3 <= bytes.size(); at += 3) {
        // Each group holds 24 bits and is read out from the top in 6-bit steps.
        const std::uint32_t group = bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 0x3f];
    }
    // 1 or 2 bytes left: 2 or 3 characters, padded with '=' to 4.
    const std::size_t left = bytes.size() - at;
    if (left > 0) {
        std::uint32_t group = bytes[at] << 16;
        if (left == 2) group |= bytes[at + 1] << 8;
        out += kAlphabet[(group >> 18) & 0x3f];
        out += kAlphabet[(group >> 12) & 0x3f];
        out += left == 2 ? kAlphabet[(group >> 6) & 0x3f] : '=';
        out += '=';
    }
    return out;
}
