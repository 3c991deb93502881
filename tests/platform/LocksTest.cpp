#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

TEST(ReadWriteLock, WaitingWriterGoesBeforeLaterReaders) {
    ReadWriteLock lock;
    Order order;
    lock.lockRead();  // the first reader holds the lock

    std::thread writer([&] {
        ReadWriteLockGuard hold(&lock, ReadWriteLockGuard::Write);
        order.add("writer");
        std::this_thread::sleep_for(20ms);
    });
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

}  // namespace
