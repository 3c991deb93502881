// The feature table: positions, lookups, the wrapping of feature failures, observers' vetoes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "errors/AIKException.h"
#include "features/BooleanFeature.h"
#include "features/CommandFeature.h"
#include "features/EnumerationFeature.h"
#include "features/FeatureContainer.h"
#include "features/FeatureObserverCallback.h"
#include "features/NumberFeature.h"
#include "features/ProxyFeature.h"
#include "features/StringFeature.h"
#include "platform/LibraryInitController.h"
#include "tests/support/FailureText.h"

namespace {

using vaxo::test::failureText;

// The helper names a new feature of the given kind and sets its three flags. By default the
// feature is readable, writable and available, so a test passes false only for the checks it wants
// to fail.
template <typename Kind>
std::shared_ptr<Kind> makeFeature(const std::string& name, bool readable = true,
                                  bool writable = true, bool available = true) {
    auto feature = std::make_shared<Kind>();
    feature->setName(name);
    feature->setReadable(readable);
    feature->setWritable(writable);
    feature->setAvailable(available);
    return feature;
}

// This collects the names by position, from 0 to count minus 1.
std::vector<std::string> names(const FeatureContainer& container) {
    std::vector<std::string> result;
    for (unsigned i = 0; i < container.count(); ++i) result.push_back(container.getName(i));
    return result;
}

// An empty container has no position 0, and asking for it fails with a runtime_error, not an
// AIKException.
TEST(FeatureContainerPositionTest, EmptyContainerHasNoPositionZero) {
    FeatureContainer container;
    EXPECT_EQ(container.count(), 0u);
    EXPECT_EQ(failureText([&] { container.getFeature(0u); }),
              "runtime_error: Cannot find feature with the given index");
}

// getFeature by position returns the same shared_ptr that was added. Position count, one past the
// last, is out of range.
TEST(FeatureContainerPositionTest, PositionsFollowTheOrderOfAdding) {
    FeatureContainer container;
    auto last = makeFeature<StringFeature>("Transformation");
    container.addFeature(makeFeature<NumberFeature<unsigned int>>("BufferCount"));
    container.addFeature(makeFeature<EnumerationFeature>("AcquisitionStrategy"));
    container.addFeature(last);
    EXPECT_EQ(names(container),
              (std::vector<std::string>{"BufferCount", "AcquisitionStrategy", "Transformation"}));
    EXPECT_EQ(container.getFeature(2u), last);
    EXPECT_EQ(container.getName(container.count() - 1), "Transformation");
    EXPECT_EQ(failureText([&] { container.getName(container.count()); }),
              "runtime_error: Cannot find feature with the given index");
}

TEST(FeatureContainerPositionTest, RepeatedNameReplacesByNameAndTakesTheNextPosition) {
    FeatureContainer container;
    auto first = makeFeature<NumberFeature<int>>("Width");
    auto second = makeFeature<NumberFeature<int>>("Height");
    auto again = makeFeature<NumberFeature<int>>("Width");
    auto next = makeFeature<NumberFeature<int>>("OffsetX");
    container.addFeature(first);
    container.addFeature(second);
    container.addFeature(again);

    // After three adds there are three positions but only two distinct names. The older "Width"
    // stays at position 0, while a lookup by name now finds the newer one at position 2.
    EXPECT_EQ(container.count(), 3u);
    EXPECT_EQ(container.getFeature(0u), first);  // the older one keeps its position
    EXPECT_EQ(container.getFeature(2u), again);
    EXPECT_EQ(container.getFeature("Width"), again);

    // Two distinct names so far: the next feature lands on position 2 again.
    container.addFeature(next);
    EXPECT_EQ(names(container), (std::vector<std::string>{"Width", "Height", "OffsetX"}));
    EXPECT_EQ(container.getFeature("Width"), again);
}

// addFeatures appends the other container's entries as they stand at the time of the call, so
// "AddedLater" never reaches the channel.
TEST(FeatureContainerPositionTest, AddFeaturesAppendsInTheOtherContainersOrder) {
    auto part = std::make_shared<FeatureContainer>();
    part->addFeature(makeFeature<NumberFeature<unsigned int>>("BufferCount"));
    part->addFeature(makeFeature<NumberFeature<unsigned long long>>("FrameCountSinceLastStart"));
    auto channel = std::make_shared<FeatureContainer>();
    channel->addFeature(makeFeature<StringFeature>("RvFeatureKey"));
    channel->addFeatures(part);
    part->addFeature(makeFeature<StringFeature>("AddedLater"));

    EXPECT_EQ(names(*channel), (std::vector<std::string>{"RvFeatureKey", "BufferCount",
                                                         "FrameCountSinceLastStart"}));
    EXPECT_EQ(channel->getFeature(1u), part->getFeature(0u));  // shared, not copied
}

// A failed lookup throws an AIKException that carries the requested name. Lowercase "buffercount"
// does not find "BufferCount".
TEST(FeatureContainerLookupTest, NamesAreCaseSensitive) {
    FeatureContainer container;
    container.addFeature(makeFeature<NumberFeature<unsigned int>>("BufferCount"));
    char buffer[256];
    const std::string missing = "AIKException: Cannot find feature with the name: buffercount";
    EXPECT_EQ(failureText([&] { container.getFeature("buffercount"); }), missing);
    // A failed lookup is not wrapped by the operations either.
    EXPECT_EQ(failureText([&] { container.read("buffercount", buffer); }), missing);
    EXPECT_EQ(failureText([&] { container.write("buffercount", "1"); }), missing);
    EXPECT_EQ(failureText([&] { container.execute("buffercount"); }), missing);
    EXPECT_EQ(failureText([&] { container.getType("buffercount"); }), missing);
}

// The enumeration is readable but not writable, so attribute 2 answers "True" and attribute 3
// answers "False". The inner scope destroys the container before deinit.
TEST(FeatureContainerLookupTest, TypeAttributesAndValidEnumByName) {
    LibraryInitController::init();
    {
        FeatureContainer container;
        auto strategy = makeFeature<EnumerationFeature>("AcquisitionStrategy", true, false);
        strategy->setDescription("Buffer handling");
        strategy->addEntry("NewestOnly", 0);
        strategy->addEntry("OldestFirstOverwrite", 1);
        strategy->addEntry("OldestFirst", 2);
        container.addFeature(strategy);
        container.addFeature(makeFeature<BooleanFeature>("Enabled"));

        EXPECT_EQ(container.getType("AcquisitionStrategy"), 1);
        EXPECT_EQ(container.getType("Enabled"), 5);
        EXPECT_EQ(container.getAttr("AcquisitionStrategy", 1), "Buffer handling");
        EXPECT_EQ(container.getAttr("AcquisitionStrategy", 2), "True");
        EXPECT_EQ(container.getAttr("AcquisitionStrategy", 3), "False");
        EXPECT_EQ(container.getAttr("AcquisitionStrategy", 4), "");
        EXPECT_EQ(failureText([&] { container.getAttr("AcquisitionStrategy", 5); }),
                  "AIKException: Attribute type is unknown.");
        // The container's getValidEnum returns the entry name instead of filling an out-parameter,
        // and it passes the feature's own failures through unchanged.
        EXPECT_EQ(container.getValidEnum("AcquisitionStrategy", 1), "OldestFirstOverwrite");
        EXPECT_EQ(failureText([&] { container.getValidEnum("AcquisitionStrategy", 3); }),
                  "runtime_error: Invalid enum index!");
        EXPECT_EQ(failureText([&] { container.getValidEnum("Enabled", 0); }),
                  "AIKException: Feature is not a valid enum type.");

        char buffer[256];
        container.read("AcquisitionStrategy", buffer);
        EXPECT_STREQ(buffer, "NewestOnly");
    }
    LibraryInitController::deinit();
}

// A container with one feature of each situation, for the wrapping table.
class FeatureContainerWrapTest : public ::testing::Test {
  protected:
    // Each feature sets up one failure situation. "Locked" is neither readable nor writable,
    // "Gone" is not available, the proxy does not implement read, and the command's function
    // throws an AIKException.
    FeatureContainerWrapTest() {
        LibraryInitController::init();
        container.addFeature(makeFeature<NumberFeature<int>>("Locked", false, false));
        container.addFeature(makeFeature<NumberFeature<int>>("Gone", true, true, false));
        // BufferCount starts at 4, so the test can show that no failed write changed it.
        count->value = 4;
        container.addFeature(count);
        container.addFeature(makeFeature<BooleanFeature>("Flag"));
        container.addFeature(makeFeature<ProxyFeature>("Proxy"));
        auto strategy = makeFeature<EnumerationFeature>("AcquisitionStrategy");
        strategy->addEntry("NewestOnly", 0);
        container.addFeature(strategy);
        auto command = makeFeature<CommandFeature>("Trigger");
        command->setFunction([] { throw AIKException("enx error code: -3"); });
        container.addFeature(command);
    }
    ~FeatureContainerWrapTest() override { LibraryInitController::deinit(); }

    // count is declared after container, and both are built before the constructor body adds
    // features to the container.
    FeatureContainer container;
    std::shared_ptr<NumberFeature<unsigned int>> count =
        makeFeature<NumberFeature<unsigned int>>("BufferCount");
};

// An AIKException raised by a feature is wrapped as "Feature could not be read.", "Feature could
// not be written." or "Command could not be executed.", with the original text in parentheses. A
// runtime_error passes through unchanged.
TEST_F(FeatureContainerWrapTest, FeatureAIKExceptionsAreWrappedOthersPassUnchanged) {
    char buffer[256];
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"read null", [&] { container.read("BufferCount", nullptr); },
         "AIKException: Feature could not be read. (Val is an invalid pointer)"},
        {"read locked", [&] { container.read("Locked", buffer); },
         "AIKException: Feature could not be read. (Feature is not readable.)"},
        {"read gone", [&] { container.read("Gone", buffer); },
         "AIKException: Feature could not be read. (Feature is not available.)"},
        {"read proxy", [&] { container.read("Proxy", buffer); },
         "AIKException: Feature could not be read. (This function is not implemented.)"},
        {"write locked", [&] { container.write("Locked", "1"); },
         "AIKException: Feature could not be written. (Feature is not writeable.)"},
        {"write unparsable", [&] { container.write("BufferCount", "abc"); },
         "AIKException: Feature could not be written. (Cannot parse char array to a number "
         "value)"},
        {"write 2^32", [&] { container.write("BufferCount", "4294967296"); },
         "AIKException: Feature could not be written. (Cannot parse char array to a number "
         "value)"},
        {"execute gone", [&] { container.execute("Gone"); },
         "AIKException: Command could not be executed. (Feature is not available.)"},
        {"execute command", [&] { container.execute("Trigger"); },
         "AIKException: Command could not be executed. (enx error code: -3)"},
        {"execute bool", [&] { container.execute("Flag"); },
         "runtime_error: Execute function is not implemented for bool feature."},
        {"write enum key", [&] { container.write("AcquisitionStrategy", "newestonly"); },
         "runtime_error: Invalid enum key!"},
        {"read command", [&] { container.read("Trigger", buffer); },
         "runtime_error: Read function is not implemented for command feature."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureText(c.call), c.expected) << c.what;
    }
    // Neither the unparsable text nor 2^32, which does not fit in an unsigned int, changed the
    // stored 4.
    EXPECT_EQ(count->value, 4u);
}

// The veto reaches the caller wrapped as a write failure, yet 8 is already stored.
TEST_F(FeatureContainerWrapTest, ObserverVetoReachesTheCallerAsAWriteFailure) {
    auto veto = std::make_shared<FeatureObserverCallback>([](AdapterFeature*) {
        throw AIKException("This feature cannot be modified during acquisition.");
    });
    count->addObserver(veto.get());
    EXPECT_EQ(failureText([&] { container.write("BufferCount", "8"); }),
              "AIKException: Feature could not be written. (This feature cannot be modified "
              "during acquisition.)");
    EXPECT_EQ(count->value, 8u);  // the veto comes after the value was stored

    count->removeObserver(veto.get());
    // The parse skips the leading blanks and ignores the trailing " buffers", so 16 is stored and
    // read back.
    container.write("BufferCount", "  16 buffers");
    char buffer[256];
    container.read("BufferCount", buffer);
    EXPECT_STREQ(buffer, "16");
}

}  // namespace
