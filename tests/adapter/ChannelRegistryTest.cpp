/*
 * Tests the channel registry against a stub channel. Registration numbers channels from 1 in
 * order. Index lookups refuse indices outside the channels added. A handle must be opened before
 * lookup finds it, and closing it takes it out again. The registry holds channels only weakly, so
 * a destroyed channel reads as an invalid handle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "adapter/ChannelRegistry.h"
#include "adapter/VideoChannel.h"
#include "errors/AIKException.h"
#include "tests/support/FailureText.h"

namespace {

// A stub whose only behaviour is its name and a constant true validity; every component accessor
// returns an empty weak pointer, so the registry runs with no hardware objects behind it.
class NamedChannel : public VideoChannel {
  public:
    explicit NamedChannel(std::string name) : name_(std::move(name)) {}
    std::weak_ptr<DmaPort> dmaPort() override { return {}; }
    std::weak_ptr<AppletProcess> appletProcess() override { return {}; }
    std::weak_ptr<BoardWrapper> board() override { return {}; }
    std::weak_ptr<AcquisitionEngine> acquisitionEngine() override { return {}; }
    std::string name() override { return name_; }
    bool isValid() override { return true; }
    std::weak_ptr<FeatureContainer> featureContainer() override { return {}; }

  private:
    std::string name_;
};

// Each test gets a fresh registry and two channels whose shared owners live in the fixture.
class Registry : public ::testing::Test {
  protected:
    ChannelRegistry registry;
    std::shared_ptr<NamedChannel> first = std::make_shared<NamedChannel>("first");
    std::shared_ptr<NamedChannel> second = std::make_shared<NamedChannel>("second");
};

TEST_F(Registry, NumbersChannelsInRegistrationOrderAndFindsThemByIndex) {
    // Handles start at 1, so channelAt(1) is the second channel and handleAt(0) answers handle 1;
    // index 2 is one past the two added.
    EXPECT_EQ(registry.add(first), 1u);
    EXPECT_EQ(registry.add(second), 2u);
    EXPECT_EQ(registry.channelAt(1)->name(), "second");
    EXPECT_EQ(registry.handleAt(0), 1u);
    EXPECT_EQ(vaxo::test::failureText([&] { registry.channelAt(-1); }),
              "runtime_error: index is not valid");
    EXPECT_EQ(vaxo::test::failureText([&] { registry.handleAt(2); }),
              "runtime_error: index is not valid");
}

TEST_F(Registry, OpenLookupAndClose) {
    registry.add(first);
    // Adding alone does not make a handle usable; lookup fails until open.
    EXPECT_EQ(vaxo::test::failureText([&] { registry.lookup(1); }),
              "AIKException: Invalid channelID");
    EXPECT_EQ(registry.open(1)->name(), "first");
    EXPECT_EQ(registry.openCount(), 1u);
    EXPECT_EQ(vaxo::test::failureText([&] { registry.open(1); }),
              "AIKException: Handle already exists");
    // A handle never added gets a failure text of its own, different from lookup's.
    EXPECT_EQ(vaxo::test::failureText([&] { registry.open(9); }),
              "AIKException: Channel does not exits");
    EXPECT_EQ(registry.lookup(1)->name(), "first");
    EXPECT_TRUE(registry.close(1));
    EXPECT_FALSE(registry.close(1)) << "a closed handle is closed no further";
    EXPECT_EQ(registry.openCount(), 0u);
    EXPECT_EQ(vaxo::test::failureText([&] { registry.lookup(1); }),
              "AIKException: Invalid channelID");
    EXPECT_EQ(registry.findOpen(1), nullptr);
}

TEST_F(Registry, HoldsChannelsOnlyWeakly) {
    registry.add(first);
    registry.open(1);
    EXPECT_EQ(registry.findOpen(1), first.get());
    // Dropping the fixture's pointer destroys the channel; the still-open handle then looks up as
    // invalid.
    first.reset();
    EXPECT_EQ(vaxo::test::failureText([&] { registry.lookup(1); }),
              "AIKException: Invalid channelID");
    EXPECT_EQ(registry.findOpen(1), nullptr);
}

// Numbering belongs to each registry instance: a second registry starts at 1 again.
TEST_F(Registry, ANewRegistryNumbersFromOne) {
    registry.add(first);
    ChannelRegistry another;
    EXPECT_EQ(another.add(second), 1u);
}

}  // namespace
