// Enumerations: entry names as host text, entry numbers for the owner and for getValidEnum.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "features/EnumerationFeature.h"
#include "features/FeatureObserverCallback.h"
#include "platform/LibraryInitController.h"
#include "tests/support/FailureText.h"

namespace {

using vaxo::test::failureText;

// The acquisition engine's strategy enumeration; the logging singleton its reads and writes
// reach is torn down after each test.
class EnumerationFeatureTest : public ::testing::Test {
  protected:
    // init runs before any enumeration read or write reaches logging. The entry numbers 0, 1 and 2
    // are the numbers getValidEnum and value use.
    EnumerationFeatureTest() {
        LibraryInitController::init();
        strategy->setName("AcquisitionStrategy");
        strategy->setReadable(true);
        strategy->setWritable(true);
        strategy->setAvailable(true);
        strategy->addEntry("NewestOnly", 0);
        strategy->addEntry("OldestFirstOverwrite", 1);
        strategy->addEntry("OldestFirst", 2);
    }
    // The feature is released before deinit, so it does not outlive the logging singleton.
    ~EnumerationFeatureTest() override {
        strategy.reset();
        LibraryInitController::deinit();
    }

    // The host buffer is 256 bytes; the overlong-name test shows a read fills at most 255
    // characters plus the terminator.
    std::string readText() {
        char buffer[256];
        strategy->read(buffer);
        return buffer;
    }

    std::shared_ptr<EnumerationFeature> strategy = std::make_shared<EnumerationFeature>();
};

TEST_F(EnumerationFeatureTest, ReadsAndWritesEntryNames) {
    EXPECT_EQ(strategy->getType(), 1);
    EXPECT_EQ(readText(), "NewestOnly");  // value starts at 0
    strategy->write("OldestFirst");
    EXPECT_EQ(strategy->value, 2);
    EXPECT_EQ(readText(), "OldestFirst");
}

// A name must match an entry exactly: case and surrounding blanks count, and the number text "1"
// is not a name. Refused writes keep value 1 and notify no one, while the next valid write
// notifies once.
TEST_F(EnumerationFeatureTest, UnknownNamesAreRefusedAndKeepTheValue) {
    strategy->write("OldestFirstOverwrite");
    int notified = 0;
    auto observer = std::make_shared<FeatureObserverCallback>([&](AdapterFeature*) { ++notified; });
    strategy->addObserver(observer.get());
    for (const char* text : {"oldestfirst", "OldestFirst ", "", "1"}) {
        EXPECT_EQ(failureText([&] { strategy->write(text); }), "runtime_error: Invalid enum key!")
            << '"' << text << '"';
    }
    EXPECT_EQ(strategy->value, 1);
    EXPECT_EQ(notified, 0);
    strategy->write("NewestOnly");
    EXPECT_EQ(notified, 1);
}

// Entry numbers are looked up directly, so 3 and -1, which have no entry, fail and leave the
// out-parameter as it was.
TEST_F(EnumerationFeatureTest, ValidEnumLooksUpEntryNumbers) {
    std::string entry;
    strategy->getValidEnum(entry, 1);
    EXPECT_EQ(entry, "OldestFirstOverwrite");
    for (int index : {3, -1}) {
        entry = "kept";
        EXPECT_EQ(failureText([&] { strategy->getValidEnum(entry, index); }),
                  "runtime_error: Invalid enum index!");
        EXPECT_EQ(entry, "kept");
    }

    // With gaps the index is still a number, not a position.
    EnumerationFeature sparse;
    sparse.addEntry("Low", 5);
    sparse.addEntry("High", 10);
    sparse.getValidEnum(entry, 10);
    EXPECT_EQ(entry, "High");
    EXPECT_EQ(failureText([&] { sparse.getValidEnum(entry, 1); }),
              "runtime_error: Invalid enum index!");
}

// setValue stores 7 with no entry check and no notification. Every later read then fails, and the
// failure neither recovers on a second attempt nor writes to the buffer.
TEST_F(EnumerationFeatureTest, ValueWithoutEntryFailsEveryRead) {
    int notified = 0;
    auto observer = std::make_shared<FeatureObserverCallback>([&](AdapterFeature*) { ++notified; });
    strategy->addObserver(observer.get());
    strategy->setValue(7);  // owner default: no check, no notification
    EXPECT_EQ(strategy->value, 7);
    EXPECT_EQ(notified, 0);

    char buffer[256] = "untouched";
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(failureText([&] { strategy->read(buffer); }),
                  "runtime_error: The parameter has a value that can not be mapped on a enum "
                  "entry.");
    }
    EXPECT_STREQ(buffer, "untouched");
}

// Re-adding a name updates both maps by key. "OldestFirst" now maps to 0 and 0 maps to
// "OldestFirst", so the current value reads as that name. The stale pair 2 to "OldestFirst" stays.
TEST_F(EnumerationFeatureTest, RepeatedEntryOverwritesBothDirections) {
    strategy->addEntry("OldestFirst", 0);
    EXPECT_EQ(strategy->nameToValue.at("OldestFirst"), 0);
    EXPECT_EQ(readText(), "OldestFirst");
    EXPECT_EQ(strategy->valueToName.at(2), "OldestFirst");  // the old number keeps its name
}

// A 300-character name is cut to 255 characters plus a terminator. The '#' fill shows that byte
// 256 and everything beyond it stay unwritten.
TEST_F(EnumerationFeatureTest, OverlongEntryNameIsCutToTheHostBuffer) {
    strategy->addEntry(std::string(300, 'e'), 9);
    strategy->setValue(9);
    char buffer[300];
    std::memset(buffer, '#', sizeof buffer);
    strategy->read(buffer);
    EXPECT_EQ(std::string(buffer), std::string(255, 'e'));
    EXPECT_EQ(buffer[256], '#');
}

}  // namespace
