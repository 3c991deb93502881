/*
 * Checks the two PixelTransformation implementations on fixed frames. Each one writes a buffer's
 * bytes into host memory, either unchanged or split into three planes with the last channel of
 * each pixel first. The destination is filled with guard bytes to twice the frame's size plus
 * four, so any byte written beyond the expected output shows. An expired buffer must make either
 * transformation throw before it writes anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "acquisition/NoTransformation.h"
#include "acquisition/PixelTransformation.h"
#include "acquisition/RGB8PackedToPlanar.h"

namespace {

// Marks destination bytes no transformation may write.
constexpr unsigned char kGuard = 0xEE;

struct TransformCase {
    std::vector<unsigned char> frame;
    std::vector<unsigned char> planar;  // what RGB8PackedToPlanar writes, nothing beyond
};

// Shows a case by its frame size in test output.
void PrintTo(const TransformCase& testCase, std::ostream* out) {
    *out << testCase.frame.size() << "-byte frame";
}

class PixelTransformationTest : public ::testing::TestWithParam<TransformCase> {
  protected:
    // Runs a transformation on a buffer holding the frame, into a destination of guard bytes
    // twice the frame's size.
    static std::vector<unsigned char> run(PixelTransformation& transformation,
                                          const std::vector<unsigned char>& frame) {
        // The memcpy is skipped for the empty frame, which still passes a buffer of size zero.
        auto buffer = std::make_shared<Buffer>(frame.size());
        if (!frame.empty()) {
            std::memcpy(buffer->data, frame.data(), frame.size());
        }
        // The four extra guard bytes keep the destination non-empty even for the empty frame.
        std::vector<unsigned char> destination(2 * frame.size() + 4, kGuard);
        transformation.transform(destination.data(), buffer);
        return destination;
    }

    // Pads the expected output with guard bytes to the destination's full size, so a single
    // comparison covers both the written bytes and the untouched rest.
    static std::vector<unsigned char> guarded(std::vector<unsigned char> written,
                                              std::size_t frameSize) {
        written.resize(2 * frameSize + 4, kGuard);
        return written;
    }
};

TEST_P(PixelTransformationTest, RGB8PackedToPlanarWritesReversedPlanesOnly) {
    const std::shared_ptr<PixelTransformation> transformation =
        std::make_shared<RGB8PackedToPlanar>();
    EXPECT_EQ(run(*transformation, GetParam().frame),
              guarded(GetParam().planar, GetParam().frame.size()));
}

TEST_P(PixelTransformationTest, NoTransformationCopiesEveryByte) {
    const std::shared_ptr<PixelTransformation> transformation =
        std::make_shared<NoTransformation>();
    EXPECT_EQ(run(*transformation, GetParam().frame),
              guarded(GetParam().frame, GetParam().frame.size()));
}

// The frame {1, 2, 3, 4, 5, 6} holds two pixels, giving the planes {3, 6}, {2, 5} and {1, 4}; a
// seventh byte is not part of any pixel and is dropped, and frames shorter than one pixel write
// nothing.
INSTANTIATE_TEST_SUITE_P(Frames, PixelTransformationTest,
                         ::testing::Values(TransformCase{{1, 2, 3, 4, 5, 6}, {3, 6, 2, 5, 1, 4}},
                                           TransformCase{{1, 2, 3, 4, 5, 6, 7}, {3, 6, 2, 5, 1, 4}},
                                           TransformCase{{1, 2}, {}}, TransformCase{{}, {}},
                                           TransformCase{{10, 20, 30}, {30, 20, 10}}));

TEST(PixelTransformationExpiredTest, ExpiredBufferFailsWithoutWriting) {
    std::weak_ptr<Buffer> expired;
    {
        auto buffer = std::make_shared<Buffer>(6);
        expired = buffer;
    }
    std::vector<unsigned char> destination(6, kGuard);
    RGB8PackedToPlanar planar;
    NoTransformation copy;
    for (PixelTransformation* transformation :
         {static_cast<PixelTransformation*>(&planar), static_cast<PixelTransformation*>(&copy)}) {
        try {
            transformation->transform(destination.data(), expired);
            ADD_FAILURE() << "transform of an expired buffer did not throw";
        } catch (const std::runtime_error& error) {
            // Both implementations must report the same message.
            EXPECT_STREQ(error.what(), "The image buffer no longer exists.");
        }
    }
    // Neither transformation wrote a byte before throwing.
    EXPECT_EQ(destination, std::vector<unsigned char>(6, kGuard));
}

}  // namespace
