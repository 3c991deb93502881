/*
 * Builds a 5 x 3 frame in each frame-grabber pixel format from per-pixel test values, converts it
 * with PixelLayout, and checks that the PNG written by PngWriter decodes back to the expected
 * samples. hostImage packs each pixel with the case's pack function and can write a 64-bit picture
 * number over the first eight bytes. For the planar code it then reorders the bytes into three
 * planes. Further tests read that number back, cover the unknown layout, and check that a failed
 * write is reported as a HostError.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/HostError.h"
#include "host/PixelLayout.h"
#include "host/PngWriter.h"
#include "tests/host/PngReader.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {
namespace {

constexpr std::uint32_t kWidth = 5;
constexpr std::uint32_t kHeight = 3;

// Distinct 16-bit red, green and blue values for pixel i; narrower formats take the top bits.
std::uint16_t component(unsigned i, int channel) {
    // Steps and starts differ per channel so that a pixel's three channels and neighbouring pixels
    // seldom share a value; e.g. pixel 2 red is (2*977+13) & 0xffff = 1967, whose top 8 bits are
    // 7.
    static const unsigned kStep[] = {977, 1553, 409};
    static const unsigned kStart[] = {13, 101, 7001};
    return static_cast<std::uint16_t>((i * kStep[channel] + kStart[channel]) & 0xffff);
}
std::uint8_t top8(unsigned i, int channel) { return component(i, channel) >> 8; }
// The top 10 bits of a component; for 1967 that is 1967 >> 6 = 30.
std::uint16_t top10(unsigned i, int channel) { return component(i, channel) >> 6; }

// Least significant byte first, the order the 16-bit formats are packed in.
void putLittle16(std::uint8_t* out, std::uint16_t value) {
    out[0] = value & 0xff;
    out[1] = value >> 8;
}

struct LayoutCase {
    const char* name;
    int code;
    int grabberFormat;
    unsigned bytesPerPixel;
    int channels;
    int bitDepth;
    // pack fills bytesPerPixel bytes at the pointer; expected gives the decoded PNG sample for a
    // pixel index and channel, with channel 0 red, 1 green and 2 blue.
    std::function<void(unsigned, std::uint8_t*)> pack;  // the frame grabber's packed pixel
    std::function<std::uint16_t(unsigned, int)> expected;
};

// Blue, green, red byte order, so channel 2 comes first; the planar RGB cases reuse this packing
// before hostImage splits it.
const std::function<void(unsigned, std::uint8_t*)> kPackBgr24 = [](unsigned i, std::uint8_t* p) {
    p[0] = top8(i, 2);
    p[1] = top8(i, 1);
    p[2] = top8(i, 0);
};
const std::function<void(unsigned, std::uint8_t*)> kPackBgr48 = [](unsigned i, std::uint8_t* p) {
    putLittle16(p, component(i, 2));
    putLittle16(p + 2, component(i, 1));
    putLittle16(p + 4, component(i, 0));
};

const LayoutCase kCases[] = {
    {"Mono8", PixelLayout::kMono8, 3, 1, 1, 8,
     [](unsigned i, std::uint8_t* p) { p[0] = top8(i, 0); },
     [](unsigned i, int) { return top8(i, 0); }},
    {"Mono16", PixelLayout::kMono16, 1, 2, 1, 16,
     [](unsigned i, std::uint8_t* p) { putLittle16(p, component(i, 0)); },
     [](unsigned i, int) { return component(i, 0); }},
    {"BGR24", PixelLayout::kBgr24, 2, 3, 3, 8, kPackBgr24,
     [](unsigned i, int c) { return top8(i, c); }},
    {"BGRA32", PixelLayout::kBgra32, 4, 4, 3, 8,
     [](unsigned i, std::uint8_t* p) {
         // The alpha byte is fixed at 255; the case expects only three channels in the PNG, so
         // alpha is not carried over.
         kPackBgr24(i, p);
         p[3] = 255;
     },
     [](unsigned i, int c) { return top8(i, c); }},
    {"BGR48", PixelLayout::kBgr48, 6, 6, 3, 16, kPackBgr48, component},
    {"RGB24 planar", PixelLayout::kRgbPlanar, PixelLayout::kGrabberRgb24, 3, 3, 8, kPackBgr24,
     [](unsigned i, int c) { return top8(i, c); }},
    {"RGB48 planar", PixelLayout::kRgbPlanar, PixelLayout::kGrabberRgb48, 6, 3, 16, kPackBgr48,
     component},
    {"RGB30", PixelLayout::kUnknown, PixelLayout::kGrabberRgb30, 5, 3, 16,
     [](unsigned i, std::uint8_t* p) {
         // Packs three 10-bit values into a 40-bit little-endian word: blue in bits 0-9, green in
         // 10-19, red in 20-29, with bits 30-39 left zero.
         const std::uint64_t word = std::uint64_t{top10(i, 2)} | std::uint64_t{top10(i, 1)} << 10 |
                                    std::uint64_t{top10(i, 0)} << 20;
         for (int b = 0; b < 5; ++b) p[b] = (word >> (8 * b)) & 0xff;
     },
     [](unsigned i, int c) {
         const unsigned v = top10(i, c);
         // Widens 10 bits to 16 by repeating the top bits in the low six: 30 becomes 30 << 6 | 30
         // >> 4 = 1921.
         return static_cast<std::uint16_t>(v << 6 | v >> 4);
     }},
};

// The frame as the host receives it: packed, or turned into planes with the last byte of each
// three-byte group in the first plane.
std::vector<std::uint8_t> hostImage(const LayoutCase& c, std::uint64_t pictureNumber) {
    std::vector<std::uint8_t> packed(kWidth * kHeight * c.bytesPerPixel);
    for (unsigned i = 0; i < kWidth * kHeight; ++i) c.pack(i, &packed[i * c.bytesPerPixel]);
    // Written before any planar reordering, so in planar images the number's bytes end up spread
    // over the planes; zero skips it so the PNG test sees only pixel data.
    for (int b = 0; b < 8 && pictureNumber != 0; ++b) packed[b] = (pictureNumber >> (8 * b)) & 0xff;
    if (c.code != PixelLayout::kRgbPlanar) return packed;
    // Bytes are split in groups of three whatever the sample width, so in the 48-bit case a group
    // straddles samples; each group's last byte goes to the first plane.
    const std::size_t n = packed.size() / 3;
    std::vector<std::uint8_t> planes(packed.size());
    for (std::size_t i = 0; i < n; ++i) {
        planes[i] = packed[3 * i + 2];
        planes[n + i] = packed[3 * i + 1];
        planes[2 * n + i] = packed[3 * i];
    }
    return planes;
}

TEST(PixelLayoutTest, PngOfEveryLayoutDecodesBackToItsPixels) {
    TempRuntimeRoot folder({});
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const PixelLayout layout(c.code, c.grabberFormat);
        EXPECT_EQ(layout.bytesPerPixel(), c.bytesPerPixel);
        // The fixed host buffer size must hold a frame of every layout.
        EXPECT_GE(PixelLayout::hostMemoryBytes(kWidth, kHeight),
                  layout.frameBytes(kWidth, kHeight));

        const std::vector<std::uint8_t> image = hostImage(c, 0);
        const auto png = layout.toPng(image.data(), kWidth, kHeight);
        ASSERT_TRUE(png.has_value());
        const std::string path = folder.path(std::string(c.name) + ".png");
        PngWriter::write(path, *png);
        const DecodedPng decoded = readPng(path);
        ASSERT_EQ(decoded.width, kWidth);
        ASSERT_EQ(decoded.height, kHeight);
        ASSERT_EQ(decoded.channels, c.channels);
        ASSERT_EQ(decoded.bitDepth, c.bitDepth);
        for (unsigned i = 0; i < kWidth * kHeight; ++i) {
            for (int channel = 0; channel < c.channels; ++channel) {
                // Pixel i sits at column i % 5 and row i / 5.
                ASSERT_EQ(decoded.at(i % kWidth, i / kWidth, channel), c.expected(i, channel))
                    << "pixel " << i << " channel " << channel;
            }
        }
    }
}

TEST(PixelLayoutTest, PictureNumberIsReadFromPackedAndPlanarImages) {
    // Eight distinct bytes, so a wrong byte order or offset gives a different number.
    constexpr std::uint64_t kNumber = 0x1122334455667788;
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> image = hostImage(c, kNumber);
        EXPECT_EQ(PixelLayout(c.code, c.grabberFormat).pictureNumber(image.data(), kWidth, kHeight),
                  kNumber);
    }
}

TEST(PixelLayoutTest, UnknownLayoutHasNoPictureButItsNumber) {
    const PixelLayout layout(PixelLayout::kUnknown, 0);
    std::vector<std::uint8_t> image(64, 0);
    image[0] = 42;
    EXPECT_EQ(layout.bytesPerPixel(), 0u);
    EXPECT_FALSE(layout.toPng(image.data(), 4, 4).has_value());
    // With 42 in byte 0 and zeros after it, a little-endian read of the first bytes gives 42 even
    // though the layout has no pixel size.
    EXPECT_EQ(layout.pictureNumber(image.data(), 4, 4), 42u);
}

TEST(PixelLayoutTest, UnwritablePngFileIsAnOutputFailure) {
    const PixelLayout layout(PixelLayout::kMono8, 3);
    std::vector<std::uint8_t> image(kWidth * kHeight, 7);
    try {
        // The folder does not exist, so the write must throw; Mono8 produces a PNG, as the first
        // test shows.
        PngWriter::write("/nonexistent-folder/x.png", *layout.toPng(image.data(), kWidth, kHeight));
        // Reached only if write returns without throwing.
        FAIL() << "no failure";
    } catch (const HostError& error) {
        EXPECT_EQ(error.code(), ExitCode::OutputFailed);
        EXPECT_NE(std::string(error.what()).find("/nonexistent-folder/x.png"), std::string::npos);
    }
}

}  // namespace
}  // namespace vaxo::test
