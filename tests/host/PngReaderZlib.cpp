/*
 * Decodes 8- or 16-bit greyscale or RGB PNGs without interlace by hand. readPng checks the
 * signature, walks the chunks verifying each CRC, takes size and layout from IHDR and joins every
 * IDAT. It then inflates the whole stream with zlib, undoes each row's filter from top to bottom
 * and splits the rows into samples. Any other layout throws std::runtime_error.
 */
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/host/PngReader.h"

namespace vaxo::test {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// Picks whichever neighbour is closest to left + up - upLeft, preferring left and then up on ties:
// for left 10, up 20 and upLeft 15 the estimate is 15, and upLeft wins at distance 0.
int paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Undoes the filter of one row in place; `previous` is the row above, already unfiltered.
void unfilter(int filter, std::uint8_t* row, const std::uint8_t* previous, std::size_t length,
              std::size_t pixelBytes) {
    for (std::size_t i = 0; i < length; ++i) {
        // Bytes are restored in place in increasing order, so row[i - pixelBytes] is already
        // unfiltered when it is read here, as the left-based filters need.
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int up = previous != nullptr ? previous[i] : 0;
        const int upLeft = previous != nullptr && i >= pixelBytes ? previous[i - pixelBytes] : 0;
        int predicted = 0;
        switch (filter) {
            case 0:
                break;
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up;
                break;
            case 3:
                // Computed in int, so a sum of two bytes up to 510 is halved without wrapping.
                predicted = (left + up) / 2;
                break;
            case 4:
                predicted = paeth(left, up, upLeft);
                break;
            default:
                throw std::runtime_error("unknown row filter " + std::to_string(filter));
        }
        // The narrowing cast makes the addition wrap modulo 256, as the filters are defined.
        row[i] = static_cast<std::uint8_t>(row[i] + predicted);
    }
}

}  // namespace

DecodedPng readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    if (file.size() < sizeof kSignature ||
        !std::equal(std::begin(kSignature), std::end(kSignature), file.begin())) {
        throw std::runtime_error(path + " is not a PNG file");
    }

    DecodedPng image;
    std::vector<std::uint8_t> compressed;
    bool ended = false;
    // The loop ends at IEND, so no bytes after that chunk are read.
    for (std::size_t at = sizeof kSignature; !ended;) {
        if (file.size() - at < 12) throw std::runtime_error(path + ": truncated chunk");
        const std::uint32_t length = bigEndian(&file[at]);
        // The length is compared against the room left after the 12 framing bytes, so a huge
        // length field cannot push at + 12 + length past the file.
        if (file.size() - at - 12 < length) throw std::runtime_error(path + ": truncated chunk");
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* data = &file[at + 8];
        // The CRC covers the four type bytes and the data, and the stored value follows the data.
        const uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), &file[at + 4], length + 4);
        if (crc != bigEndian(data + length))
            throw std::runtime_error(path + ": bad CRC in " + type);
        if (type == "IHDR") {
            if (length != 13) throw std::runtime_error(path + ": bad IHDR");
            image.width = bigEndian(data);
            image.height = bigEndian(data + 4);
            image.bitDepth = data[8];
            const int colorType = data[9];
            if (colorType != 0 && colorType != 2) {
                throw std::runtime_error(path + ": colour type " + std::to_string(colorType) +
                                         " is not read here");
            }
            image.channels = colorType == 0 ? 1 : 3;
            if ((image.bitDepth != 8 && image.bitDepth != 16) || data[10] != 0 || data[11] != 0 ||
                data[12] != 0) {
                throw std::runtime_error(path + ": sample layout or interlace not read here");
            }
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (image.width == 0 || image.height == 0) throw std::runtime_error(path + ": no IHDR");

    const std::size_t pixelBytes = static_cast<std::size_t>(image.channels) * image.bitDepth / 8;
    const std::size_t rowBytes = pixelBytes * image.width;
    // Each stored row carries one leading filter byte: a 1000-pixel RGB8 image has rowBytes 3000
    // and stores 3001 bytes per row.
    std::vector<std::uint8_t> raw((rowBytes + 1) * image.height);
    uLongf rawLength = static_cast<uLongf>(raw.size());
    if (::uncompress(raw.data(), &rawLength, compressed.data(),
                     static_cast<uLong>(compressed.size())) != Z_OK ||
        rawLength != raw.size()) {
        throw std::runtime_error("cannot decode " + path);
    }
    const std::size_t bytes = image.bitDepth / 8;
    image.samples.reserve(rowBytes / bytes * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::uint8_t* row = &raw[y * (rowBytes + 1) + 1];
        // The top row has no row above, so unfilter treats its up and up-left neighbours as zero.
        const std::uint8_t* previous = y > 0 ? row - (rowBytes + 1) : nullptr;
        unfilter(row[-1], row, previous, rowBytes, pixelBytes);
        for (std::size_t i = 0; i + bytes <= rowBytes; i += bytes) {
            image.samples.push_back(
                bytes == 2 ? static_cast<std::uint16_t>(row[i] << 8 | row[i + 1]) : row[i]);
        }
    }
    return image;
}

}  // namespace vaxo::test
