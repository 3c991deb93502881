// The dispatcher's promise to its clients: once detach returns, none of the client's callbacks
// runs any more, and a callback may detach its own client without deadlock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/SharedLibrary.h"
#include "sim/include/quellor.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::templates::platform::SharedLibrary;
using vaxo::test::TempRuntimeRoot;

// The callbacks carry no client, so the test's client lives in process-wide variables.
std::atomic<bool> entered{false};
std::atomic<bool> released{false};
std::atomic<bool> finished{false};
std::atomic<int> calls{0};
const quellor_descriptor_t* quellor = nullptr;
int client = 0;

void ignoreDetach() {}
void ignoreLevel(std::uint64_t, std::uint32_t) {}

void slowLevel(std::uint64_t, std::uint32_t) {
    entered.store(true);
    while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished.store(true);
}

void detachingLevel(std::uint64_t, std::uint32_t) {
    ++calls;
    quellor->detach(&client);
}

void detachingDetach() {
    ++calls;
    quellor->detach(&client);
}

class Dispatcher : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each case starts from a client that has heard nothing, also after earlier cases.
        entered.store(false);
        released.store(false);
        finished.store(false);
        calls.store(0);
        library_ = SharedLibrary::create(TempRuntimeRoot::builtQuellor());
        ASSERT_NE(library_->handle(), nullptr) << library_->errorText();
        quellor = static_cast<const quellor_descriptor_t*>(library_->symbol("quellor_descriptor"));
        ASSERT_NE(quellor, nullptr);
    }
    void TearDown() override { library_.reset(); }

    // Attaches the client and makes "x" a known logger, so that setLevel reaches the client.
    void attach(quellor_on_detach_fn onDetach, quellor_on_set_level_fn onSetLevel) {
        quellor_register_logger_fn registerLogger = nullptr;
        quellor_write_fn write = nullptr;
        quellor->attach(&client, onDetach, onSetLevel, &registerLogger, &write);
        std::uint64_t id = 0;
        std::uint32_t threshold = 0;
        registerLogger("x", &id, &threshold);
    }

    std::shared_ptr<SharedLibrary> library_;
};

TEST_F(Dispatcher, DetachWaitsForTheClientsCallbackInFlight) {
    attach(&ignoreDetach, &slowLevel);
    std::thread setter([] { quellor->setLevel("x", 1); });
    while (!entered.load()) std::this_thread::yield();
    std::atomic<bool> detached{false};
    bool callbackDoneAtReturn = false;
    std::thread detacher([&] {
        quellor->detach(&client);
        callbackDoneAtReturn = finished.load();
        detached.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(detached.load()) << "detach returned while the callback still ran";
    released.store(true);
    detacher.join();
    setter.join();
    EXPECT_TRUE(callbackDoneAtReturn);
}

// A callback that detaches its own client returns, and the client hears nothing afterwards.
struct SelfDetachCase {
    const char* name;
    bool throughDetachAll;
};

std::ostream& operator<<(std::ostream& out, const SelfDetachCase& c) { return out << c.name; }

class SelfDetach : public Dispatcher, public ::testing::WithParamInterface<SelfDetachCase> {};

TEST_P(SelfDetach, ReturnsAndEndsTheCallbacks) {
    if (GetParam().throughDetachAll) {
        attach(&detachingDetach, &ignoreLevel);
        quellor->detachAll();
    } else {
        attach(&ignoreDetach, &detachingLevel);
        quellor->setLevel("x", 1);
    }
    EXPECT_EQ(calls.load(), 1);
    quellor->setLevel("x", 2);
    quellor->detachAll();
    EXPECT_EQ(calls.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, SelfDetach,
                         ::testing::Values(SelfDetachCase{"InSetLevel", false},
                                           SelfDetachCase{"InDetachAll", true}),
                         [](const ::testing::TestParamInfo<SelfDetachCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
