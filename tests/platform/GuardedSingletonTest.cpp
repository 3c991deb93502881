/*
 * Checks how LibraryInitController's use count governs GuardedSingleton lives. Each Probe<N>
 * records its creation, initialize, preDestroy and deletion in one shared events list. The tests
 * compare that list after series of init, instance and deinit calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GuardedSingleton.h"
#include "platform/LibraryInitController.h"

namespace {

// Shared by every Probe type; each test clears it before counting on its contents.
std::vector<std::string> events;

// Each N is its own singleton type, with its own instance and its own place in the registration
// order.
template <int N>
class Probe : public GuardedSingleton<Probe<N>> {
  public:
    Probe() { events.push_back("create " + std::to_string(N)); }
    ~Probe() override { events.push_back("delete " + std::to_string(N)); }
    void preDestroy() override { events.push_back("preDestroy " + std::to_string(N)); }

  protected:
    void initialize() override { events.push_back("initialize " + std::to_string(N)); }
};

// Two inits need two deinits. Only the last one destroys, in the order the singletons were first
// created, calling preDestroy just before each delete.
TEST(LibraryInitController, LastDeinitDestroysSingletonsInRegistrationOrder) {
    events.clear();
    LibraryInitController::init();
    LibraryInitController::init();
    Probe<1>* first = Probe<1>::instance();
    EXPECT_EQ(Probe<1>::instance(), first) << "one instance";
    Probe<2>::instance();
    LibraryInitController::deinit();
    EXPECT_TRUE(Probe<1>::exists()) << "one user is left";
    LibraryInitController::deinit();
    EXPECT_EQ(events,
              (std::vector<std::string>{"create 1", "initialize 1", "create 2", "initialize 2",
                                        "preDestroy 1", "delete 1", "preDestroy 2", "delete 2"}));
    EXPECT_FALSE(Probe<1>::exists());
    EXPECT_FALSE(Probe<2>::exists());
    EXPECT_EQ(LibraryInitController::useCount(), 0u);

    // A new life of the library creates the singleton anew.
    events.clear();
    LibraryInitController::init();
    Probe<1>::instance();
    LibraryInitController::deinit();
    EXPECT_EQ(events,
              (std::vector<std::string>{"create 1", "initialize 1", "preDestroy 1", "delete 1"}));
}

// Probe<3> is created while the count is 0, so later deinit calls leave it alive, and it outlives
// this test.
TEST(LibraryInitController, SingletonCreatedWhileCountIsZeroIsNeverDestroyed) {
    events.clear();
    Probe<3>::instance();
    LibraryInitController::init();
    LibraryInitController::deinit();
    EXPECT_TRUE(Probe<3>::exists());
    EXPECT_EQ(events, (std::vector<std::string>{"create 3", "initialize 3"}));
}

// A deinit with no matching init leaves the count at 0 instead of wrapping, so the following init
// brings it to 1.
TEST(LibraryInitController, UnmatchedDeinitKeepsTheCountAtZero) {
    LibraryInitController::deinit();
    EXPECT_EQ(LibraryInitController::useCount(), 0u);
    LibraryInitController::init();
    EXPECT_EQ(LibraryInitController::useCount(), 1u);
    LibraryInitController::deinit();
}

}  // namespace
