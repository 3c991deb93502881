/*
 * Checks each planar conversion kernel this processor can run, and the dispatcher that picks one,
 * against the scalar reference rgb8PackedToPlanarScalar. Random source bytes at shifted offsets
 * are converted into a destination surrounded by guard bytes, so a wrong value fails, and so does
 * a stray write before the destination or past its 3n converted bytes. Small frames cover every
 * size up to 300 bytes at each of 32 destination alignments; large frames cover sizes on both
 * sides of planarStreamingThreshold, with pixel counts that are and are not multiples of 16 and
 * 32.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "acquisition/PlanarConversion.h"

namespace {

constexpr unsigned char kGuard = 0xC3;
constexpr std::size_t kMargin = 64;  // guard bytes on each side of the destination

// Converts size random bytes placed at sourceOffset into a destination placed at
// destinationOffset, and checks the 3n written bytes against the scalar reference and that no
// byte around them changed.
void expectMatchesReference(PlanarConversionKernel kernel, std::uint64_t size,
                            std::size_t sourceOffset, std::size_t destinationOffset,
                            std::mt19937& random) {
    // Only whole pixels are converted: a 10-byte frame writes 9 bytes and leaves its last byte
    // out.
    const std::uint64_t written = size / 3 * 3;
    std::vector<unsigned char> source(size + sourceOffset + 1);
    std::generate(source.begin(), source.end(),
                  [&] { return static_cast<unsigned char>(random()); });
    std::vector<unsigned char> expected(written);
    rgb8PackedToPlanarScalar(source.data() + sourceOffset, size, expected.data());

    // The destination has destinationOffset guard bytes before the result and at least kMargin
    // after the written bytes, since written never exceeds size.
    std::vector<unsigned char> destination(destinationOffset + size + kMargin, kGuard);
    kernel(source.data() + sourceOffset, size, destination.data() + destinationOffset);

    const unsigned char* result = destination.data() + destinationOffset;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), result))
        << "size " << size << ", offsets " << sourceOffset << "/" << destinationOffset;
    const auto untouched = [](const unsigned char* begin, const unsigned char* end) {
        return std::all_of(begin, end, [](unsigned char byte) { return byte == kGuard; });
    };
    // With destinationOffset 0 this range is empty and the check passes trivially.
    ASSERT_TRUE(untouched(destination.data(), result))
        << "wrote before the destination: size " << size << ", offset " << destinationOffset;
    ASSERT_TRUE(untouched(result + written, destination.data() + destination.size()))
        << "wrote past 3n: size " << size << ", offset " << destinationOffset;
}

TEST(PlanarConversionReferenceTest, ReversesEachPixelIntoThreePlanes) {
    const unsigned char source[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    unsigned char destination[10];
    std::memset(destination, 0, sizeof destination);
    rgb8PackedToPlanarScalar(source, sizeof source, destination);
    // Ten bytes are three pixels plus one byte; the planes {3, 6, 9}, {2, 5, 8} and {1, 4, 7} fill
    // nine bytes, and the tenth keeps its 0.
    const unsigned char expected[] = {3, 6, 9, 2, 5, 8, 1, 4, 7, 0};
    EXPECT_EQ(std::memcmp(destination, expected, sizeof expected), 0);
}

// The list must match in order: scalar always comes first, then ssse3 and the two avx2 kernels
// only where the CPU supports them. Any other architecture expects scalar alone.
TEST(PlanarConversionKernelsTest, ListsEveryKernelTheProcessorRuns) {
    std::vector<std::string> names;
    for (const auto& variant : availablePlanarConversions()) {
        names.emplace_back(variant.name);
    }
    std::vector<std::string> expected{"scalar"};
#if defined(__x86_64__) || defined(__i386__)
    // Sets up the CPU feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) {
        expected.emplace_back("ssse3");
    }
    if (__builtin_cpu_supports("avx2")) {
        expected.emplace_back("avx2");
        expected.emplace_back("avx2Streaming");
    }
#endif
    EXPECT_EQ(names, expected);
}

// Every kernel of this processor, and the dispatcher that picks one by frame size.
std::vector<PlanarConversionVariant> kernelsUnderTest() {
    std::vector<PlanarConversionVariant> kernels = availablePlanarConversions();
    // Adding the dispatcher as one more variant runs it through the same size and alignment tests
    // as the kernels.
    kernels.push_back({"dispatched", rgb8PackedToPlanar});
    return kernels;
}

class PlanarConversionTest : public ::testing::TestWithParam<PlanarConversionVariant> {};

TEST_P(PlanarConversionTest, SmallFramesMatchReferenceAtEveryAlignment) {
    // A fixed seed makes every failing size and offset reproducible.
    std::mt19937 random(20240611);
    for (std::uint64_t size = 0; size <= 300; ++size) {
        for (std::size_t destinationOffset = 0; destinationOffset < 32; ++destinationOffset) {
            const std::size_t sourceOffset = random() % 32;
            expectMatchesReference(GetParam().kernel, size, sourceOffset, destinationOffset,
                                   random);
            // An ASSERT failing inside the helper returns only from the helper, so the loop has to
            // stop here to end the test at the first failure.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST_P(PlanarConversionTest, LargeFramesMatchReference) {
    std::mt19937 random(7);
    // Pixel counts that are and are not multiples of 16 and 32, below and above the size from
    // which the dispatcher streams.
    const std::uint64_t streamed = planarStreamingThreshold() / 48 * 48 + 48 * 3;
    // For example, 3 * 4096 + 3 * 21 + 2 adds 21 pixels and two stray bytes to 4096 pixels, so
    // both the pixel remainder and the byte remainder are exercised.
    const std::uint64_t sizes[] = {3 * 4096,       3 * 4096 + 3 * 21 + 2,
                                   3 * (1u << 20), 3 * (1u << 20) + 3 * 5 + 1,
                                   streamed,       streamed + 3 * 7 + 2};
    // Source and destination offsets as pairs, aligned and misaligned.
    const std::size_t offsets[][2] = {{0, 0}, {5, 17}, {31, 1}};
    for (const std::uint64_t size : sizes) {
        for (const auto& offset : offsets) {
            expectMatchesReference(GetParam().kernel, size, offset[0], offset[1], random);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// Each instance takes its kernel's name, so a failure names the kernel that produced it.
INSTANTIATE_TEST_SUITE_P(Kernels, PlanarConversionTest, ::testing::ValuesIn(kernelsUnderTest()),
                         [](const ::testing::TestParamInfo<PlanarConversionVariant>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
