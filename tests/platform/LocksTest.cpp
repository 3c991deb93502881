/*
 * Exercises the platform locks from several threads: the read-write lock's order and sharing,
 * recursive ownership, the spin lock's reentry rule, and the parking timed mutex's try, timeout
 * and wake paths. Ordering between threads rests on sleeps long enough for a thread to block. The
 * shared Order list is guarded by its own std::mutex, so recording stays outside the locks under
 * test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ParkingTimedMutex.h"
#include "platform/ReadWriteLock.h"
#include "platform/ReadWriteLockGuard.h"
#include "platform/RecursiveMutex.h"
#include "platform/RecursiveMutexGuard.h"
#include "platform/SpinLockVariableGuard.h"

namespace {

using namespace vaxo::templates::platform;
using namespace std::chrono_literals;

// Records the order in which threads got the lock.
class Order {
  public:
    void add(const std::string& who) {
        std::lock_guard<std::mutex> hold(mutex_);
        entries_.push_back(who);
    }
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> hold(mutex_);
        return entries_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// A writer queued behind a reader must get the lock before a reader that arrives later, even
// though readers could share it.
TEST(ReadWriteLock, WaitingWriterGoesBeforeLaterReaders) {
    ReadWriteLock lock;
    Order order;
    lock.lockRead();  // the first reader holds the lock

    std::thread writer([&] {
        ReadWriteLockGuard hold(&lock, ReadWriteLockGuard::Write);
        order.add("writer");
        std::this_thread::sleep_for(20ms);
    });
    // The 200 ms assume the writer has reached lockRead's queue before the late reader starts.
    std::this_thread::sleep_for(200ms);  // the writer is now waiting
    std::thread lateReader([&] {
        ReadWriteLockGuard hold(&lock, ReadWriteLockGuard::Read);
        order.add("late reader");
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(order.entries().empty()) << "nobody passes while the first reader holds it";
    lock.unlock();
    writer.join();
    lateReader.join();
    EXPECT_EQ(order.entries(), (std::vector<std::string>{"writer", "late reader"}));
}

// Each reader stays inside for 30 ms. A peak count above 1 shows that at least two held the read
// lock at once.
TEST(ReadWriteLock, ReadersShareTheLock) {
    ReadWriteLock lock;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            ReadWriteLockGuard hold(&lock, ReadWriteLockGuard::Read);
            most = std::max(most.load(), ++inside);
            std::this_thread::sleep_for(30ms);
            --inside;
        });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_GT(most.load(), 1);
}

// Two guards on one thread must not deadlock. If the inner release had left a hold behind, the
// other thread would block forever and join would hang.
TEST(RecursiveMutex, OwnerMayTakeItAgain) {
    RecursiveMutex mutex;
    {
        RecursiveMutexGuard outer(&mutex);
        RecursiveMutexGuard inner(&mutex);
    }
    std::atomic<bool> taken{false};
    std::thread other([&] {
        RecursiveMutexGuard hold(&mutex);
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken) << "both holds were released";
}

// The owning thread's second guard reports that it acquired nothing, and its release keeps flag at
// 1. Only the outer guard's exit frees the lock, so the other thread spins until then; afterwards
// flag and owner are back to 0.
TEST(SpinLockVariableGuard, ReentryDoesNotDeadlockAndInnerReleaseKeepsTheLock) {
    SpinLockVariables variables;
    std::atomic<bool> otherGotIt{false};
    std::thread other;
    {
        SpinLockVariableGuard outer(variables);
        EXPECT_TRUE(outer.acquired());
        {
            SpinLockVariableGuard inner(variables);
            EXPECT_FALSE(inner.acquired());
        }
        EXPECT_EQ(variables.flag.load(), 1u) << "still held after the inner guard";
        other = std::thread([&] {
            SpinLockVariableGuard hold(variables);
            otherGotIt = true;
        });
        std::this_thread::sleep_for(30ms);
        EXPECT_FALSE(otherGotIt);
    }
    other.join();
    EXPECT_TRUE(otherGotIt);
    EXPECT_EQ(variables.flag.load(), 0u);
    EXPECT_EQ(variables.owner.load(), 0u);
}

// While held, try_lock and a past deadline fail at once. A future deadline from another thread
// waits until that time, and once the mutex is free even a past deadline takes it.
TEST(ParkingTimedMutex, TryLockAndTimedLockFailOnlyWhileHeld) {
    ParkingTimedMutex mutex;
    ASSERT_TRUE(mutex.try_lock());
    EXPECT_FALSE(mutex.try_lock());
    const auto past = std::chrono::system_clock::now() - 1s;
    EXPECT_FALSE(mutex.try_lock_until(past));
    const auto soon = std::chrono::system_clock::now() + 30ms;
    std::thread other([&] { EXPECT_FALSE(mutex.try_lock_until(soon)); });
    other.join();
    // Checks the waiting thread did not return false before soon.
    EXPECT_GE(std::chrono::system_clock::now(), soon) << "gave up before its deadline";
    mutex.unlock();
    EXPECT_TRUE(mutex.try_lock_until(past)) << "a past deadline still takes a free mutex";
    mutex.unlock();
}

// Both waiters, the plain lock and the 60 s timed one, are parked on the held mutex. One unlock
// must hand it on to each in turn, so got reaches 2.
TEST(ParkingTimedMutex, ParkedWaitersGetItWhenItIsGivenBack) {
    ParkingTimedMutex mutex;
    mutex.lock();
    std::atomic<int> got{0};
    std::thread blocking([&] {
        mutex.lock();
        ++got;
        mutex.unlock();
    });
    std::thread timed([&] {
        EXPECT_TRUE(mutex.try_lock_until(std::chrono::system_clock::now() + 60s));
        ++got;
        mutex.unlock();
    });
    std::this_thread::sleep_for(100ms);  // both are parked now
    EXPECT_EQ(got.load(), 0);
    mutex.unlock();
    blocking.join();
    timed.join();
    EXPECT_EQ(got.load(), 2);
}

// Threads that block, try with short deadlines and give up, and take the free mutex, all on one
// plain counter: every increment made under the mutex counts, and none is lost or torn.
TEST(ParkingTimedMutex, ExcludesUnderContentionWithTimeouts) {
    // Threads 0 and 3 block, 1 and 4 try with a 50 µs deadline, and 2 and 5 use try_lock. Only the
    // increments under a successful hold count, and counter is a plain long.
    ParkingTimedMutex mutex;
    long counter = 0;
    std::atomic<long> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                bool held = true;
                if (t % 3 == 0) {
                    mutex.lock();
                } else if (t % 3 == 1) {
                    held = mutex.try_lock_until(std::chrono::system_clock::now() + 50us);
                } else {
                    held = mutex.try_lock();
                }
                if (!held) continue;
                ++counter;
                ++made;
                mutex.unlock();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // counter equal to the atomic made shows no increment under the mutex was lost.
    EXPECT_EQ(counter, made.load());
    // The two blocking threads each make all 2000 of theirs, so at least 4000.
    EXPECT_GE(made.load(), 2 * 2000) << "the blocking threads always get it";
    EXPECT_TRUE(mutex.try_lock()) << "left free";
    mutex.unlock();
}

}  // namespace
