// Checked operations, attribute codes and observers, exercised over every feature kind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors/AIKException.h"
#include "features/BooleanFeature.h"
#include "features/CommandFeature.h"
#include "features/EnumerationFeature.h"
#include "features/FeatureObserverCallback.h"
#include "features/NumberFeature.h"
#include "features/ProxyFeature.h"
#include "features/StringFeature.h"
#include "platform/LibraryInitController.h"
#include "tests/support/FailureText.h"

namespace {

using vaxo::test::failureText;

// One row per feature kind: make builds a fresh feature on every call, so no test shares state
// with another, and type is the code getType must report for that kind.
struct Kind {
    const char* label;
    std::function<std::shared_ptr<AdapterFeature>()> make;
    // The expected type codes are Boolean 5, all three number kinds 2, string 6 and enumeration 1.
    int type;
    const char* executeText;  // std::runtime_error text of execute on an available feature
    const char* newText;      // a write that changes the initial value, read back as written
};

// Names the kind in test listings instead of dumping the table row's bytes.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.label; }

// The entries give the starting value 0 a name ("NewestOnly"), so the first read in the write test
// succeeds; newText "OldestFirst" names entry 2, so a successful write visibly changes the value.
std::shared_ptr<AdapterFeature> makeEnumeration() {
    auto feature = std::make_shared<EnumerationFeature>();
    feature->addEntry("NewestOnly", 0);
    feature->addEntry("OldestFirst", 2);
    return feature;
}

// The table is a function-local static built once, and ValuesIn copies its rows. The unsigned int
// and unsigned long long rows expect the same type code and the same "int feature" execute text as
// the int row.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"Boolean", [] { return std::make_shared<BooleanFeature>(); }, 5,
         "Execute function is not implemented for bool feature.", "True"},
        {"Int", [] { return std::make_shared<NumberFeature<int>>(); }, 2,
         "Execute function is not implemented for int feature.", "17"},
        {"UInt", [] { return std::make_shared<NumberFeature<unsigned int>>(); }, 2,
         "Execute function is not implemented for int feature.", "17"},
        {"ULongLong", [] { return std::make_shared<NumberFeature<unsigned long long>>(); }, 2,
         "Execute function is not implemented for int feature.", "17"},
        {"String", [] { return std::make_shared<StringFeature>(); }, 6,
         "Execute function is not implemented for string feature.", "changed"},
        {"Enumeration", makeEnumeration, 1, "Execute function is not implemented for enum feature.",
         "OldestFirst"},
    };
    return all;
}

// Keeps the logging singleton (reached by enumeration reads) torn down between tests.
class AdapterFeatureTest : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override { LibraryInitController::init(); }
    void TearDown() override { LibraryInitController::deinit(); }
};

// Every flag starts off, so the tests below switch on exactly the flags each check needs.
TEST_P(AdapterFeatureTest, NewFeatureHasItsTypeCodeAndNoAccess) {
    auto feature = GetParam().make();
    EXPECT_EQ(feature->getType(), GetParam().type);
    EXPECT_FALSE(feature->isReadable());
    EXPECT_FALSE(feature->isWritable());
    EXPECT_FALSE(feature->isAvailable());
    EXPECT_EQ(feature->getName(), "");
}

TEST_P(AdapterFeatureTest, ReadChecksBufferThenReadableThenAvailable) {
    auto feature = GetParam().make();
    // Preloading "untouched" lets the test prove that a read refused by the checks writes nothing
    // into the host buffer.
    char buffer[AdapterFeature::kHostBufferSize] = "untouched";
    // Nothing set: the null buffer is reported first.
    EXPECT_EQ(failureText([&] { feature->read(nullptr); }),
              "AIKException: Val is an invalid pointer");
    // The buffer is valid now, so the readable check is the one that fails, while availability is
    // still off.
    EXPECT_EQ(failureText([&] { feature->read(buffer); }),
              "AIKException: Feature is not readable.");
    feature->setReadable(true);
    EXPECT_EQ(failureText([&] { feature->read(buffer); }),
              "AIKException: Feature is not available.");
    EXPECT_STREQ(buffer, "untouched");
    // With available on and readable off, the read still fails as not readable, so the readable
    // check does not depend on availability.
    feature->setAvailable(true);
    feature->setReadable(false);
    EXPECT_EQ(failureText([&] { feature->read(buffer); }),
              "AIKException: Feature is not readable.");
}

TEST_P(AdapterFeatureTest, WriteChecksTextThenWritableThenAvailableAndKeepsValue) {
    auto feature = GetParam().make();
    feature->setReadable(true);
    feature->setAvailable(true);
    char before[AdapterFeature::kHostBufferSize];
    // This captures the starting value as text; it needs readable and available, which are set
    // just above.
    feature->read(before);

    // Availability is turned off so that the writes below stop at the checks, in the order null
    // text, then writable, then available.
    feature->setAvailable(false);
    EXPECT_EQ(failureText([&] { feature->write(nullptr); }),
              "AIKException: Val is an invalid pointer");
    EXPECT_EQ(failureText([&] { feature->write(GetParam().newText); }),
              "AIKException: Feature is not writeable.");
    feature->setWritable(true);
    EXPECT_EQ(failureText([&] { feature->write(GetParam().newText); }),
              "AIKException: Feature is not available.");

    feature->setAvailable(true);
    char after[AdapterFeature::kHostBufferSize];
    // After three refused writes the value still reads back as it was before them.
    feature->read(after);
    EXPECT_STREQ(after, before);

    // Each newText differs from its kind's starting value, so a write that stored nothing would
    // fail the comparison that follows.
    feature->write(GetParam().newText);
    feature->read(after);
    EXPECT_STREQ(after, GetParam().newText);
}

// Execute checks only availability. With readable and writable both off, the call still reaches
// the kind's own execute, which for these kinds throws a runtime_error rather than an
// AIKException.
TEST_P(AdapterFeatureTest, ExecuteChecksOnlyAvailable) {
    auto feature = GetParam().make();
    EXPECT_EQ(failureText([&] { feature->execute(); }), "AIKException: Feature is not available.");
    feature->setAvailable(true);  // neither readable nor writable
    EXPECT_EQ(failureText([&] { feature->execute(); }),
              std::string("runtime_error: ") + GetParam().executeText);
}

// Attribute codes are 1 for the description, 2 for readable, 3 for writable and 4 for an empty
// string. Here readable was never set and writable was, so code 2 answers "False" and code 3
// answers "True".
TEST_P(AdapterFeatureTest, AttributesAnswerDescriptionFlagsAndEmpty) {
    auto feature = GetParam().make();
    feature->setDescription("Number of frame buffers");
    feature->setWritable(true);
    EXPECT_EQ(feature->getAttribute(1), "Number of frame buffers");
    EXPECT_EQ(feature->getAttribute(2), "False");
    EXPECT_EQ(feature->getAttribute(3), "True");
    EXPECT_EQ(feature->getAttribute(4), "");
    // The codes 0 and 5 sit just outside the accepted range 1 to 4, and 4294967295 is the largest
    // unsigned value.
    for (unsigned code : {0u, 5u, 4294967295u}) {
        EXPECT_EQ(failureText([&] { feature->getAttribute(code); }),
                  "AIKException: Attribute type is unknown.")
            << code;
    }
}

// The name generator turns each row's label into the test name, so labels must be unique and
// usable as test-name text.
INSTANTIATE_TEST_SUITE_P(Kinds, AdapterFeatureTest, ::testing::ValuesIn(kinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.label);
                         });

// Command and proxy features, which are not in the parameter table, also refuse getValidEnum. A
// refused call leaves the out-parameter exactly as it was.
TEST(AdapterFeatureEnumTest, NonEnumerationsRefuseValidEnum) {
    std::vector<std::shared_ptr<AdapterFeature>> features = {
        std::make_shared<BooleanFeature>(), std::make_shared<NumberFeature<int>>(),
        std::make_shared<StringFeature>(), std::make_shared<CommandFeature>(),
        std::make_shared<ProxyFeature>()};
    for (const auto& feature : features) {
        std::string entry = "kept";
        EXPECT_EQ(failureText([&] { feature->getValidEnum(entry, 0); }),
                  "AIKException: Feature is not a valid enum type.");
        EXPECT_EQ(entry, "kept");
    }
}

// Observers on a writable, available number feature.
class ObserverTest : public ::testing::Test {
  protected:
    // All three flags are set so that writes in these tests pass the checks and reach the
    // observers.
    ObserverTest() {
        feature->setWritable(true);
        feature->setReadable(true);
        feature->setAvailable(true);
    }

    // The observer lambdas capture these members by reference. addObserver receives raw pointers
    // from get(), so each test keeps its callback's shared_ptr alive across every write.
    std::shared_ptr<NumberFeature<int>> feature = std::make_shared<NumberFeature<int>>();
    std::vector<std::string> calls;
};

// Observers run in the order they were added, after the value is stored, so each one reads 7 and
// receives the changed feature's own pointer.
TEST_F(ObserverTest, NotifiedInOrderAfterEachSuccessfulWriteWithTheNewValue) {
    auto first = std::make_shared<FeatureObserverCallback>([&](AdapterFeature* changed) {
        EXPECT_EQ(changed, feature.get());
        calls.push_back("first:" + std::to_string(feature->value));
    });
    auto second = std::make_shared<FeatureObserverCallback>(
        [&](AdapterFeature*) { calls.push_back("second:" + std::to_string(feature->value)); });
    feature->addObserver(first.get());
    feature->addObserver(second.get());

    feature->write("7");
    EXPECT_THROW(feature->write("abc"), AIKException);  // failed write: nobody is told
    EXPECT_EQ(calls, (std::vector<std::string>{"first:7", "second:7"}));
}

// An exception thrown by an observer leaves write unchanged. The value 12 is already stored by
// then, so the veto does not undo the write.
TEST_F(ObserverTest, VetoReachesWriterAfterTheValueIsStored) {
    auto veto = std::make_shared<FeatureObserverCallback>([](AdapterFeature*) {
        throw AIKException("This feature cannot be modified during acquisition.");
    });
    feature->addObserver(veto.get());
    EXPECT_EQ(failureText([&] { feature->write("12"); }),
              "AIKException: This feature cannot be modified during acquisition.");
    EXPECT_EQ(feature->value, 12);
}

// The size guard lets the adding callback register late only on its first call. The expected list
// shows that the newly added observer runs in the same notification round.
TEST_F(ObserverTest, ObserverAddedDuringNotificationIsCalledInTheSameRound) {
    auto late = std::make_shared<FeatureObserverCallback>(
        [&](AdapterFeature*) { calls.push_back("late"); });
    // The callback is built empty and then given its function through setCallback, which covers
    // the path other than the constructor argument.
    auto adding = std::make_shared<FeatureObserverCallback>();
    adding->setCallback([&](AdapterFeature*) {
        calls.push_back("adding");
        if (calls.size() == 1) feature->addObserver(late.get());
    });
    feature->addObserver(adding.get());
    feature->write("1");
    EXPECT_EQ(calls, (std::vector<std::string>{"adding", "late"}));
}

// Adding the same callback twice registers it twice. Removing it once drops a single registration,
// so one "counted" remains. Removing an observer that was never added is silently ignored.
TEST_F(ObserverTest, RemoveTakesOnlyTheFirstRegistrationAndIgnoresUnknown) {
    auto counting = std::make_shared<FeatureObserverCallback>(
        [&](AdapterFeature*) { calls.push_back("counted"); });
    auto unknown = std::make_shared<FeatureObserverCallback>();
    feature->addObserver(counting.get());
    feature->addObserver(counting.get());
    feature->removeObserver(unknown.get());
    feature->removeObserver(counting.get());
    feature->write("1");
    EXPECT_EQ(calls, (std::vector<std::string>{"counted"}));
}

// A callback built with no function stays registered and is called, but it does nothing. The write
// completes and stores 3.
TEST_F(ObserverTest, CallbackWithoutFunctionDoesNothing) {
    auto empty = std::make_shared<FeatureObserverCallback>();
    feature->addObserver(empty.get());
    EXPECT_NO_THROW(feature->write("3"));
    EXPECT_EQ(feature->value, 3);
}

}  // namespace
