/*
 * Encodes synthetic images with 8 or 16 bits and 1 or 3 channels under both Fast and Small
 * compression. Each result is written to a file, decoded with readPng and compared sample by
 * sample. The Small output must then be strictly smaller than the Fast one.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/PngEncoder.h"
#include "tests/host/PngReader.h"
#include "tests/support/TempRuntimeRoot.h"

namespace vaxo::test {
namespace {

// Every layout comes back sample for sample in both compressions, and the small one is smaller
// for a smooth picture (ramps with a little noise, as a camera's).
TEST(PngEncoderTest, BothCompressionsKeepEverySample) {
    TempRuntimeRoot folder({});
    const struct {
        int bitDepth;
        int channels;
    } layouts[] = {{8, 1}, {8, 3}, {16, 1}, {16, 3}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.bitDepth) + " bits, " + std::to_string(layout.channels) +
                     " channels");
        PngImage image;
        image.width = 97;
        image.height = 61;
        image.bitDepth = layout.bitDepth;
        image.channels = layout.channels;
        // A linear congruential generator whose top three bits (0 to 7) are added to the ramp x +
        // 2y, which wraps in eight bits.
        std::uint32_t noise = 12345;
        for (std::uint32_t y = 0; y < image.height; ++y) {
            for (std::uint32_t x = 0; x < image.width * layout.channels; ++x) {
                noise = noise * 1103515245 + 12345;
                const auto value = static_cast<std::uint8_t>(x + 2 * y + (noise >> 29));
                image.samples.push_back(value);
                if (layout.bitDepth == 16) image.samples.push_back(static_cast<std::uint8_t>(y));
            }
        }
        std::size_t sizes[2] = {};
        for (const PngEncoder::Compression compression :
             {PngEncoder::Compression::Fast, PngEncoder::Compression::Small}) {
            const std::vector<std::uint8_t> bytes = PngEncoder::encode(image, compression);
            // The bool comparison picks index 0 for Fast and 1 for Small.
            sizes[compression == PngEncoder::Compression::Small] = bytes.size();
            // Both compressions overwrite the same file, each being decoded before the next is
            // written.
            folder.writeFile("picture.png", std::string(bytes.begin(), bytes.end()));
            const DecodedPng png = readPng(folder.path("picture.png"));
            ASSERT_EQ(png.width, image.width);
            ASSERT_EQ(png.height, image.height);
            ASSERT_EQ(png.bitDepth, image.bitDepth);
            ASSERT_EQ(png.channels, image.channels);
            const std::size_t bytesPerSample = image.bitDepth / 8;
            for (std::size_t i = 0; i < png.samples.size(); ++i) {
                // Decoded sample i starts at byte i * bytesPerSample of the source samples.
                const std::uint8_t* sample = image.samples.data() + i * bytesPerSample;
                const std::uint16_t expected =
                    bytesPerSample == 1 ? sample[0] : std::uint16_t(sample[0] << 8 | sample[1]);
                ASSERT_EQ(png.samples[i], expected) << i;
            }
        }
        EXPECT_LT(sizes[1], sizes[0]);
    }
}

}  // namespace
}  // namespace vaxo::test
