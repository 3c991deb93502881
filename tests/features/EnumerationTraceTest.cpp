// Enumeration reads and writes leave trace records with the dispatcher. Runs against the
// simulated dispatcher laid out in a temporary runtime root, which writes records to a file.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "features/EnumerationFeature.h"
#include "logging/Logging.h"
#include "platform/LibraryInitController.h"
#include "platform/ThreadId.h"
#include "tests/support/FailureText.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::test::failureText;
using vaxo::test::TempRuntimeRoot;

// Only the dispatcher part of the runtime root is laid out.
TempRuntimeRoot::Contents dispatcherOnly() {
    TempRuntimeRoot::Contents contents;
    contents.quellor = true;
    return contents;
}

struct TraceRecord {
    std::string level;
    std::string logger;
    std::string sourceFile;
    std::string threadId;
    std::string message;
};

// Lines as the dispatcher writes them: "<time> <level> <logger> <record text>".
std::vector<TraceRecord> parseRecords(const std::string& log) {
    // A line holds a time, a numeric level, a logger, then source-file, a positive source-line and
    // thread-id, then the message after '|'. Any line that does not match counts as a failure, so
    // the log must contain nothing but these records.
    static const std::regex line(
        R"(^\S+ (\d+) (\S+) source-file=([^,]+),source-line=[1-9]\d*,thread-id=(\d+)\|(.*)$)");
    std::vector<TraceRecord> records;
    std::istringstream in(log);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            records.push_back({match[1], match[2], match[3], match[4], match[5]});
        } else {
            ADD_FAILURE() << "unexpected log line: " << text;
        }
    }
    return records;
}

// The environment must name the root before the first logger is requested; the logging
// singleton lives from init to deinit.
class EnumerationTraceTest : public ::testing::Test {
  protected:
    // The skip happens before anything is set, so initialised stays false and TearDown does not
    // call deinit. The three variables are set before init: the root, level 1 for the vaxo.Orvex
    // loggers, and the log file.
    void SetUp() override {
        if (TempRuntimeRoot::executableImpliesRoot()) {
            GTEST_SKIP() << "the test executable lies below a runtime-root-like folder";
        }
        initialised = true;
        vaxo::test::setEnvironment("VAXODIR5_64", root.root());
        vaxo::test::setEnvironment("QUELLOR_LEVELS", "vaxo.Orvex.*=1");
        vaxo::test::setEnvironment("QUELLOR_FILE", logFile);
        LibraryInitController::init();
        ASSERT_TRUE(vaxo::tools::logging::Logging::instance().hasDispatcher());
    }
    void TearDown() override {
        if (initialised) LibraryInitController::deinit();
    }

    bool initialised = false;
    // root is declared before logFile, so it already exists when logFile is built from root.path.
    TempRuntimeRoot root{dispatcherOnly()};
    std::string logFile = root.path("quellor.log");
};

// The inner scope destroys the feature before the log file is read.
TEST_F(EnumerationTraceTest, ReadsAndWritesAreTracedAtLevelOne) {
    {
        auto strategy = std::make_shared<EnumerationFeature>();
        strategy->setReadable(true);
        strategy->setWritable(true);
        strategy->setAvailable(true);
        strategy->addEntry("NewestOnly", 0);
        strategy->addEntry("OldestFirst", 2);

        char buffer[256];
        strategy->read(buffer);
        strategy->write("OldestFirst");
        // Failures leave only the start record.
        EXPECT_EQ(failureText([&] { strategy->write("Oldest"); }),
                  "runtime_error: Invalid enum key!");
        // setValue stores 5, which has no entry, so the read that follows fails after its start
        // record.
        strategy->setValue(5);
        EXPECT_EQ(failureText([&] { strategy->read(buffer); }),
                  "runtime_error: The parameter has a value that can not be mapped on a enum "
                  "entry.");
    }

    const std::vector<TraceRecord> records = parseRecords(vaxo::test::readFile(logFile));
    // A successful read or write leaves a start record and an End record. The failing write and
    // the failing read each leave only their start record, which gives six records in this order.
    const std::vector<std::string> expected = {"ReadEnum start",  "ReadEnum End",
                                               "WriteEnum start", "WriteEnum End",
                                               "WriteEnum start", "ReadEnum start"};
    ASSERT_EQ(records.size(), expected.size());
    // Every record must carry the id of the thread that runs the test.
    const std::string thread = std::to_string(vaxo::templates::platform::currentThreadId());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].message, expected[i]);
        EXPECT_EQ(records[i].level, "1");
        EXPECT_EQ(records[i].logger, "vaxo.Orvex.Feature");
        EXPECT_EQ(records[i].sourceFile, "features/EnumerationFeature");
        EXPECT_EQ(records[i].threadId, thread);
    }
}

}  // namespace
