/*
 * Turns a PngImage into PNG bytes with zlib alone. encode first checks the size, the sample layout
 * and the sample count. It then builds each scanline behind its filter-type byte and deflates all
 * of them in one compress2 call. Last it writes the signature, an IHDR chunk, a single IDAT chunk
 * and IEND. appendBigEndian and appendChunk produce PNG's big-endian integers and CRC-framed
 * chunks. The Compression value picks both the row filter and the zlib level, through level().
 */
#include <zlib.h>

#include <stdexcept>
#include <string>

#include "host/PngEncoder.h"

namespace {

// The fixed PNG signature, then the IHDR colour-type codes and the per-row filter-type codes that
// the PNG standard assigns.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kColorTypeGray = 0;
constexpr std::uint8_t kColorTypeRgb = 2;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Most significant byte first, as PNG stores every integer: 300 gives the bytes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xff);
}

// A chunk: length, type, data, and the CRC of type and data.
void appendChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
                 std::size_t length) {
    appendBigEndian(out, static_cast<std::uint32_t>(length));
    // The CRC covers the type and the data but not the length, so the offset where the type starts
    // is kept before appending.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (length > 0) out.insert(out.end(), data, data + length);
    // crc32(0, Z_NULL, 0) yields zlib's initial CRC value; the outer call then runs over the 4 +
    // length bytes that start at the type.
    const uLong crc =
        ::crc32(::crc32(0L, Z_NULL, 0), out.data() + typeAt, static_cast<uInt>(4 + length));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> PngEncoder::encode(const PngImage& image, Compression compression) {
    // PNG forbids a zero dimension and limits each one to 2^31 - 1, so such sizes are refused
    // before any work is done.
    if (image.width == 0 || image.height == 0 || image.width > 0x7fffffffu ||
        image.height > 0x7fffffffu) {
        throw std::runtime_error("image size " + std::to_string(image.width) + "x" +
                                 std::to_string(image.height) + " cannot be stored as PNG");
    }
    // Only 8 or 16 bits with one channel (gray) or three channels (RGB) map onto the two colour
    // types written below.
    if ((image.bitDepth != 8 && image.bitDepth != 16) ||
        (image.channels != 1 && image.channels != 3)) {
        throw std::runtime_error("unsupported sample layout");
    }
    const std::size_t rowBytes = image.rowBytes();
    // Without this check the row loop would read past the end of samples; extra samples beyond the
    // image are ignored.
    if (image.samples.size() < rowBytes * image.height) {
        throw std::runtime_error("fewer samples than the image size needs");
    }

    // Every row is preceded by its filter type. Fast: rows go unfiltered. Small: each byte less
    // the byte above it (modulo 256; the first row has a row of zeros above it).
    std::vector<std::uint8_t> raw;
    // One filter byte plus rowBytes for each row: 3 rows of 10 bytes take 33.
    raw.reserve((rowBytes + 1) * image.height);
    for (std::uint32_t row = 0; row < image.height; ++row) {
        const std::uint8_t* samples = image.samples.data() + row * rowBytes;
        // In Small mode the first row is stored as it is, yet tagged Up; with zeros above it, Up
        // leaves every byte unchanged.
        if (compression == Compression::Fast || row == 0) {
            raw.push_back(compression == Compression::Fast ? kFilterNone : kFilterUp);
            raw.insert(raw.end(), samples, samples + rowBytes);
            continue;
        }
        raw.push_back(kFilterUp);
        const std::uint8_t* above = samples - rowBytes;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // Unsigned wrap-around gives the modulo 256: a 3 below a 250 stores 9.
            raw.push_back(static_cast<std::uint8_t>(samples[i] - above[i]));
        }
    }
    // compressBound is the largest output deflate can give for this input, so compress2 has room;
    // it then lowers compressedLength to the bytes it wrote.
    uLongf compressedLength = ::compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> compressed(compressedLength);
    const int status = ::compress2(compressed.data(), &compressedLength, raw.data(),
                                   static_cast<uLong>(raw.size()), level(compression));
    if (status != Z_OK) {
        throw std::runtime_error(std::string("zlib cannot compress the image: ") +
                                 ::zError(status));
    }
    // A chunk length is limited to 31 bits, and the whole stream goes into one IDAT chunk.
    if (compressedLength > 0x7fffffffu) throw std::runtime_error("image too large for PNG");

    std::vector<std::uint8_t> header;
    appendBigEndian(header, image.width);
    appendBigEndian(header, image.height);
    header.push_back(static_cast<std::uint8_t>(image.bitDepth));
    header.push_back(image.channels == 1 ? kColorTypeGray : kColorTypeRgb);
    // Deflate compression, adaptive filtering method, no interlace.
    header.insert(header.end(), {0, 0, 0});

    // Signature, IHDR, one IDAT, IEND: the smallest chunk sequence a PNG reader accepts.
    std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
    appendChunk(out, "IHDR", header.data(), header.size());
    appendChunk(out, "IDAT", compressed.data(), compressedLength);
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}
