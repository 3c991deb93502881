/*
 * Checks the basics the acquisition code builds on: a new Buffer's allocation and defaults, a
 * release with no function set, the arrival order of BufferQueue, and removing every entry of one
 * buffer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "acquisition/Buffer.h"
#include "acquisition/BufferQueue.h"

TEST(BufferTest, StartsWithItsSizeAndNoRingPosition) {
    Buffer buffer(640 * 480);
    EXPECT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 640u * 480u);
    // Index -1 marks a buffer that no ring has numbered yet; the ring fixtures set it themselves.
    EXPECT_EQ(buffer.index, -1);
    EXPECT_EQ(buffer.frameValue, 0u);
}

TEST(BufferTest, ReleaseWithoutFunctionThrowsBadFunctionCall) {
    Buffer buffer(16);
    // release is a std::function left empty by the constructor, so calling it throws.
    EXPECT_THROW(buffer.release(&buffer), std::bad_function_call);
}

TEST(BufferQueueTest, PopsInArrivalOrderAndGivesEmptyWhenDrained) {
    auto first = std::make_shared<Buffer>(1);
    auto second = std::make_shared<Buffer>(1);
    BufferQueue queue;
    queue.push(first);
    queue.push(second);

    EXPECT_EQ(queue.pop().lock(), first);
    EXPECT_EQ(queue.pop().lock(), second);
    EXPECT_TRUE(queue.empty());
    // Popping an empty queue gives an empty weak pointer rather than failing, and the queue stays
    // empty.
    const std::weak_ptr<Buffer> none = queue.pop();
    EXPECT_TRUE(none.expired());
    EXPECT_TRUE(queue.empty());
}

TEST(BufferQueueTest, RemoveErasesEveryEntryOfTheBufferEvenExpired) {
    auto kept = std::make_shared<Buffer>(1);
    auto gone = std::make_shared<Buffer>(1);
    const std::weak_ptr<Buffer> goneWeak = gone;
    BufferQueue queue;
    queue.push(gone);
    queue.push(kept);
    queue.push(gone);
    // Both gone entries are now expired, yet remove still erases them, so its match does not
    // depend on the buffer still existing.
    gone.reset();

    queue.remove(goneWeak);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.pop().lock(), kept);
}
