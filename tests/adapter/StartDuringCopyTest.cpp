// A start, and a frame-grabber parameter written by name, while another host thread's GetImage
// is half-way through its copy into host memory. The copy is held at a closed page of that
// memory for as long as the case needs (tests/support/CopyGate.h), and the system's task list
// tells whether a call waits or went on: the start must wait for the copy, since the library
// may fill every buffer once it started; a write by name must wait for a start under way, so
// that it cannot slip between the start's look at the geometry and the acquisition.
//
// POSIX only: the held copy needs a fault handler and the task list.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "tests/adapter/HostContractRig.h"
#include "tests/support/CopyGate.h"

namespace {

using namespace std::chrono_literals;
using vaxo::test::CallState;
using vaxo::test::CopyGate;
using vaxo::test::currentTaskId;
using vaxo::test::GuardedHostMemory;
using vaxo::test::HostContractRig;
using vaxo::test::watchCall;

// A host call made on a thread of its own, watched from the case's thread.
struct HostCall {
    std::thread thread;
    std::atomic<long> task{0};
    std::atomic<bool> done{false};
    std::int32_t status = -1;
    char text[256] = {};

    template <typename Call>
    void run(Call call) {
        thread = std::thread([this, call] {
            task = currentTaskId();
            status = call(text);
            done = true;
        });
    }
    CallState watch() const {
        return watchCall(task, [this] { return done.load(); });
    }
    void join() {
        if (thread.joinable()) thread.join();
    }
};

class StartDuringCopy : public HostContractRig {
  protected:
    ~StartDuringCopy() override {
        if (gate_) gate_->open();
        copier_.join();
        starter_.join();
    }

    // Channel 2 (640 x 480 Gray8, two buffers) with picture 1 in buffer 0, described, and its
    // GetImage on another thread held half-way through its copy; then the channel stopped.
    void holdACopyAndStop() {
        handle_ = open(kLargeGray);
        ASSERT_NO_FATAL_FAILURE(write(handle_, "BufferCount", "2"));
        ASSERT_NO_FATAL_FAILURE(setUp(handle_, 640, 480));
        ASSERT_NO_FATAL_FAILURE(start(handle_));
        ASSERT_NO_FATAL_FAILURE(frames(kLargeGray, 1));
        ASSERT_NO_FATAL_FAILURE(wait(handle_));
        ASSERT_NO_FATAL_FAILURE(describe(handle_, held_));
        memory_ = memoryAgainst(held_, 1);
        ASSERT_GT(memory_->size(), 4u * 4096u) << "an image of several pages";
        gate_ = std::make_unique<CopyGate>(*memory_, memory_->size() / 2);
        copier_.run([this](char* text) {
            return host->GetImage(text, handle_, memory_->data(), &copyResult_);
        });
        ASSERT_TRUE(gate_->waitReached(10s)) << "GetImage never wrote into host memory";
        ASSERT_NO_FATAL_FAILURE(stop(handle_));
    }

    void startOnAThread() {
        starter_.run([this](char* text) { return host->StartAcquisition(text, handle_); });
    }

    // Lets the copy go on and waits for the start and the copy to end.
    void releaseCopy() {
        gate_->open();
        copier_.join();
        starter_.join();
    }

    void expectHeldPictureDelivered() {
        EXPECT_EQ(copier_.status, 0) << copier_.text;
        EXPECT_EQ(copyResult_, 0u);
        expectGrayPicture(*memory_, held_, 1);
    }

    std::uint64_t handle_ = 0;
    csAIK_ImageAttributes held_{};
    std::unique_ptr<GuardedHostMemory> memory_;
    std::unique_ptr<CopyGate> gate_;  // gone before the memory
    HostCall copier_;
    std::uint32_t copyResult_ = 1;
    HostCall starter_;
};

TEST_F(StartDuringCopy, StartWaitsForTheCopyInProgress) {
    ASSERT_NO_FATAL_FAILURE(holdACopyAndStop());
    startOnAThread();
    const CallState start = starter_.watch();
    if (start == CallState::Finished) {
        // The library may fill every buffer now, the one being copied from among them: with two
        // buffers the third frame of the new run lands in it.
        ASSERT_NO_FATAL_FAILURE(frames(kLargeGray, 3));
    }
    releaseCopy();
    EXPECT_EQ(start, CallState::Waiting) << "the start went on while an image was being copied";
    EXPECT_EQ(starter_.status, 0) << starter_.text;
    expectHeldPictureDelivered();

    ASSERT_NO_FATAL_FAILURE(frames(kLargeGray, 1));
    cycle(handle_, 1);
}

TEST_F(StartDuringCopy, WriteByNameWaitsForTheStartUnderWay) {
    ASSERT_NO_FATAL_FAILURE(holdACopyAndStop());
    startOnAThread();
    // The start has made its ring for the library's geometry and waits for the copy.
    ASSERT_EQ(starter_.watch(), CallState::Waiting) << "the start did not wait for the copy";

    HostCall writer;
    writer.run([this](char* text) {
        const std::int32_t key = host->WriteValue(text, handle_, "RvFeatureKey", "Width");
        return key != 0 ? key : host->WriteValue(text, handle_, "RvIntValue", "320");
    });
    const CallState write = writer.watch();
    releaseCopy();
    writer.join();
    EXPECT_EQ(write, CallState::Waiting)
        << "the write by name reached the library in the middle of a start";
    // After the start the library refuses geometry while it acquires.
    EXPECT_EQ(writer.status, 1);
    EXPECT_STREQ(writer.text, "Feature could not be written. (rv error code: -2170)");
    expectHeldPictureDelivered();

    // The run's images are what their attributes say.
    ASSERT_NO_FATAL_FAILURE(frames(kLargeGray, 1));
    const csAIK_ImageAttributes attributes = cycle(handle_, 1);
    EXPECT_EQ(attributes.width, 640u);
    EXPECT_EQ(attributes.height, 480u);
}

}  // namespace

#endif  // _WIN32
