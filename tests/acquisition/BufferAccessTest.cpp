/*
 * Tests how buffers move between the free and ready queues of a BufferCoordinator through
 * BufferAccess objects. The coordinator holds the mutex and both queues, and an access locks that
 * mutex. The untimed constructor keeps the lock while the access lives; with a deadline it tries
 * until then and may come back unlocked. The fixture builds a ring of four buffers whose release
 * callback logs the ring index, so each case can check both the queue contents, drained oldest
 * first, and the exact order and count of releases. The cases cover reset, timed locking against a
 * holder thread, waking a waiter, returning ready buffers, the current buffer, and buffers that
 * expire or fail to release.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "acquisition/BufferAccess.h"
#include "acquisition/BufferCoordinator.h"
#include "platform/SystemClock.h"

namespace {

using vaxo::templates::platform::systemTime100ns;

// Deadlines below are absolute systemTime100ns values, so systemTime100ns() + 20 * kMillisecond
// lies 20 ms ahead and 10000 * kMillisecond is one second.
constexpr std::int64_t kMillisecond = 10000;  // in 100 ns units

// A ring of four buffers whose release records the buffer's index, as the DMA port's would.
class BufferAccessTest : public ::testing::Test {
  protected:
    // Every buffer is 8 bytes and carries its ring index, which drain and the release log report
    // in place of pointers.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            auto buffer = std::make_shared<Buffer>(8);
            buffer->index = i;
            // Only the fixture's ring holds strong references, so resetting a ring slot expires
            // every queue entry of that buffer, as the expiry cases rely on.
            buffer->release = [this](Buffer* released) {
                releasedIndices.push_back(released->index);
            };
            ring.push_back(buffer);
        }
        // The temporary access locks only for this statement, so each case can lock the
        // coordinator again; reset leaves the free queue as 0, 1, 2, 3 in ring order.
        BufferAccess(coordinator).reset(ring);
    }

    // Drains a queue into the ring indices it held, oldest first (-2 for an expired entry).
    static std::vector<int> drain(BufferQueue& queue) {
        std::vector<int> indices;
        while (!queue.empty()) {
            // Draining pops every entry, so a drained queue is left empty for any later check.
            const auto buffer = queue.pop().lock();
            indices.push_back(buffer ? buffer->index : -2);
        }
        return indices;
    }

    // Shared by every access and thread of a case; its queues persist between accesses, which is
    // why a case can fill them under one access and read them under another.
    BufferCoordinator coordinator;
    std::vector<std::shared_ptr<Buffer>> ring;
    // Written by the release callbacks, which in these cases run on the thread calling the return
    // or release method.
    std::vector<int> releasedIndices;
};

TEST_F(BufferAccessTest, ResetPutsTheRingOnTheFreeQueueInOrder) {
    BufferAccess access(coordinator);
    EXPECT_TRUE(access.readyQueue().empty());
    EXPECT_EQ(drain(access.freeQueue()), (std::vector<int>{0, 1, 2, 3}));
}

// An empty list empties the ready queue too, so a buffer left ready is not put back on the free
// queue.
TEST_F(BufferAccessTest, ResetWithEmptyListLeavesBothQueuesEmpty) {
    BufferAccess access(coordinator);
    access.moveToReady(ring[1]);
    access.reset(std::vector<std::shared_ptr<Buffer>>{});
    EXPECT_TRUE(access.freeQueue().empty());
    EXPECT_TRUE(access.readyQueue().empty());
}

// The holder takes an untimed access and keeps it until done is set; waiting on held makes sure
// the mutex is already taken before the timed attempts begin.
TEST_F(BufferAccessTest, TimedAccessWithPastDeadlineAndHeldMutexReturnsEmptyAtOnce) {
    std::promise<void> held;
    std::promise<void> done;
    std::thread holder([&] {
        auto access = coordinator.access();
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();

    const auto start = std::chrono::steady_clock::now();
    // The deadline already passed 1 ms ago, so the attempt must give null promptly; the 50 ms
    // bound shows it did not block on the held mutex.
    const auto access = coordinator.access(systemTime100ns() - kMillisecond);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(access, nullptr);
    EXPECT_LT(elapsed, std::chrono::milliseconds(50));
    // A deadline 20 ms ahead expires while the holder still waits, so the constructor gives an
    // unlocked access instead of failing.
    EXPECT_FALSE(BufferAccess(coordinator, systemTime100ns() + 20 * kMillisecond).locked());

    // The holder is released only now; joining it first would never return.
    done.set_value();
    holder.join();
}

// A past deadline still allows one attempt, which succeeds here because no thread holds the mutex.
TEST_F(BufferAccessTest, TimedAccessWithPastDeadlineTakesAFreeMutex) {
    const auto access = coordinator.access(systemTime100ns() - kMillisecond);
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(access->locked());
    EXPECT_FALSE(access->freeQueue().empty());
}

// An access that found the mutex held tries again and gets it once the holder lets go before
// the deadline; a second call on the held access answers at once.
TEST_F(BufferAccessTest, LockBeforeTakesTheMutexReleasedBeforeTheDeadline) {
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        BufferAccess access(coordinator);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();

    // Deadline 0 lies in the past, so the single attempt fails while the holder keeps the mutex.
    BufferAccess access(coordinator, 0);
    ASSERT_FALSE(access.locked());
    // The holder is still blocked on release, so a 10 ms window ends without the lock.
    EXPECT_FALSE(access.lockBefore(systemTime100ns() + 10 * kMillisecond));
    // The holder lets go after 20 ms, well within the one-second deadline of the next call.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.set_value();
    });
    EXPECT_TRUE(access.lockBefore(systemTime100ns() + 10000 * kMillisecond));
    // An access that already holds the lock answers true at once, even with a deadline long past.
    EXPECT_TRUE(access.lockBefore(0));
    EXPECT_FALSE(access.freeQueue().empty());
    letGo.join();
    holder.join();
}

TEST_F(BufferAccessTest, MoveToReadyWakesAThreadWaitingForReady) {
    // One second ahead; the waiter's loop ends at this deadline if no wake ever comes.
    const std::int64_t deadline = systemTime100ns() + 10000 * kMillisecond;
    std::promise<void> waiting;
    auto waiter = std::async(std::launch::async, [&] {
        BufferAccess access(coordinator);
        waiting.set_value();
        // The mutex is released only inside the wait, so the producer can only add the buffer
        // once this thread waits; a spurious early return simply waits again here.
        while (access.readyQueue().empty() && systemTime100ns() < deadline) {
            access.waitForReady(deadline);
        }
        return systemTime100ns();
    });
    waiting.get_future().wait();
    {
        // This access can only lock once the waiter gives the mutex up inside waitForReady, so the
        // buffer arrives while it waits.
        BufferAccess access(coordinator);
        access.moveToReady(ring[2]);
    }
    const std::int64_t returned = waiter.get();
    // The waiter returned more than 500 ms before the deadline, so the notification woke it rather
    // than the timeout.
    EXPECT_LT(returned, deadline - 5000 * kMillisecond);
    BufferAccess access(coordinator);
    EXPECT_EQ(drain(access.readyQueue()), (std::vector<int>{2}));
    // moveToReady took ring[2] off the free queue, leaving the other three in their order.
    EXPECT_EQ(drain(access.freeQueue()), (std::vector<int>{0, 1, 3}));
}

// With no producer, waitForReady returns only once the deadline 30 ms out has passed.
TEST_F(BufferAccessTest, WaitForReadyWithoutImageReturnsAtTheDeadline) {
    BufferAccess access(coordinator);
    const std::int64_t deadline = systemTime100ns() + 30 * kMillisecond;
    access.waitForReady(deadline);
    EXPECT_GE(systemTime100ns(), deadline);
    EXPECT_TRUE(access.readyQueue().empty());
}

// Release runs in ready order 2, 0, 3, and each released buffer joins the free queue behind
// ring[1], the only one never moved.
TEST_F(BufferAccessTest, ReturnAllReadyReleasesOldestFirstOntoTheFreeQueue) {
    BufferAccess access(coordinator);
    access.moveToReady(ring[2]);
    access.moveToReady(ring[0]);
    access.moveToReady(ring[3]);
    access.returnAllReady();
    EXPECT_EQ(releasedIndices, (std::vector<int>{2, 0, 3}));
    EXPECT_TRUE(access.readyQueue().empty());
    EXPECT_EQ(drain(access.freeQueue()), (std::vector<int>{1, 2, 0, 3}));
}

// Each call releases at most one buffer, and a call on an empty ready queue does nothing; the free
// queue keeps 0 and 2 ahead of the returned 1 and 3.
TEST_F(BufferAccessTest, ReturnOldestReadyReleasesOnlyTheOldestAndToleratesAnEmptyQueue) {
    BufferAccess access(coordinator);
    access.moveToReady(ring[1]);
    access.moveToReady(ring[3]);
    access.returnOldestReady();
    EXPECT_EQ(releasedIndices, (std::vector<int>{1}));
    access.returnOldestReady();
    access.returnOldestReady();
    EXPECT_EQ(releasedIndices, (std::vector<int>{1, 3}));
    EXPECT_EQ(drain(access.freeQueue()), (std::vector<int>{0, 2, 1, 3}));
}

// Resetting ring[0] drops its last strong reference, so its ready entry is skipped: it is neither
// released nor put back, and the free queue ends as 2, 3, 1.
TEST_F(BufferAccessTest, ExpiredReadyBuffersAreSkippedWhenReturned) {
    BufferAccess access(coordinator);
    access.moveToReady(ring[0]);
    access.moveToReady(ring[1]);
    ring[0].reset();
    access.returnAllReady();
    EXPECT_EQ(releasedIndices, (std::vector<int>{1}));
    EXPECT_EQ(drain(access.freeQueue()), (std::vector<int>{2, 3, 1}));
}

// takeCurrent moves the oldest ready buffer into the current slot without releasing it; the single
// release happens in releaseCurrent, after which current is expired and a second call does
// nothing.
TEST_F(BufferAccessTest, TakeCurrentAndReleaseCurrentReleaseTheBufferOnce) {
    BufferAccess access(coordinator);
    access.moveToReady(ring[1]);
    access.moveToReady(ring[2]);
    access.takeCurrent();
    EXPECT_EQ(access.getCurrent().lock(), ring[1]);
    EXPECT_TRUE(releasedIndices.empty());

    access.releaseCurrent();
    EXPECT_EQ(releasedIndices, (std::vector<int>{1}));
    EXPECT_TRUE(access.getCurrent().expired());
    access.releaseCurrent();
    EXPECT_EQ(releasedIndices, (std::vector<int>{1}));
    EXPECT_EQ(drain(access.readyQueue()), (std::vector<int>{2}));
    EXPECT_EQ(drain(access.freeQueue()), (std::vector<int>{0, 3, 1}));
}

// The current slot taken from an expired entry is expired itself, the ready queue is still
// emptied, and releaseCurrent calls no release; ring[3] never comes back to the free queue.
TEST_F(BufferAccessTest, BufferDestroyedWhileQueuedGivesExpiredCurrent) {
    BufferAccess access(coordinator);
    access.moveToReady(ring[3]);
    ring[3].reset();
    access.takeCurrent();
    EXPECT_TRUE(access.getCurrent().expired());
    EXPECT_TRUE(access.readyQueue().empty());
    access.releaseCurrent();
    EXPECT_TRUE(releasedIndices.empty());
    EXPECT_EQ(drain(access.freeQueue()), (std::vector<int>{0, 1, 2}));
}

// The empty release function throws out of returnOldestReady, yet ring[0] has still left the ready
// queue and sits at the back of the free queue.
TEST_F(BufferAccessTest, ReleaseThatThrowsLeavesTheBufferOnTheFreeQueue) {
    BufferAccess access(coordinator);
    ring[0]->release = nullptr;
    access.moveToReady(ring[0]);
    EXPECT_THROW(access.returnOldestReady(), std::bad_function_call);
    EXPECT_TRUE(access.readyQueue().empty());
    EXPECT_EQ(drain(access.freeQueue()), (std::vector<int>{1, 2, 3, 0}));
}

}  // namespace
