/*
 * Drives the logging library through whole lives against a dispatcher library placed in a
 * temporary runtime root. start builds the root, points VAXODIR5_64, QUELLOR_LEVELS and
 * QUELLOR_FILE at it, drops the cached root and calls LibraryInitController::init; TearDown calls
 * the matching deinit. Cases then take loggers from Logging::instance(), check isEnabled and read
 * the log file the dispatcher writes. They reach the dispatcher itself through its exported
 * quellor_descriptor, found without adding a reference to the library.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "logging/LogRecord.h"
#include "logging/Logger.h"
#include "logging/Logging.h"
#include "platform/LibraryInitController.h"
#include "platform/RuntimeRoot.h"
#include "platform/SharedLibrary.h"
#include "sim/include/quellor.h"
#include "tests/logging/LoadedModule.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::templates::platform::SharedLibrary;
using vaxo::test::isLibraryLoaded;
using vaxo::test::readFile;
using vaxo::test::setEnvironment;
using vaxo::test::symbolOfLoadedLibrary;
using vaxo::test::TempRuntimeRoot;
using vaxo::tools::logging::Logger;
using vaxo::tools::logging::Logging;

// Counts how often a record was formatted.
struct Formatted {
    int* count;
};
// Each time the log macro actually streams a Formatted, the counter goes up. A count of 0 proves
// the record was dropped before its text was built.
std::ostream& operator<<(std::ostream& out, const Formatted& f) {
    ++*f.count;
    return out << "formatted";
}

// The logging library's life, bound to a runtime root of the test's own.
class LoggingLife : public ::testing::Test {
  protected:
    void SetUp() override {
        // A runtime root implied by the executable's own location could be found instead of the
        // test's root, so such runs are skipped.
        if (TempRuntimeRoot::executableImpliesRoot()) {
            GTEST_SKIP() << "the test executable lies below a runtime-root-like folder";
        }
    }
    void start(bool withDispatcher, const char* levels = "vaxo.*=1") {
        // The second field decides whether the quellor dispatcher library is placed into the root.
        root_ = std::make_unique<TempRuntimeRoot>(TempRuntimeRoot::Contents{false, withDispatcher});
        setEnvironment("VAXODIR5_64", root_->root());
        setEnvironment("QUELLOR_LEVELS", levels);
        setEnvironment("QUELLOR_FILE", logPath());
        // The root is found once per process and cached; each case names a root of its own.
        vaxo::templates::platform::forgetRuntimeRoot();
        // init comes last, after the environment and the forgotten root are in place.
        LibraryInitController::init();
    }
    void TearDown() override {
        // root_ is set only by start, so a case skipped in SetUp does not undo an init it never
        // made.
        if (root_) LibraryInitController::deinit();
    }

    std::string logPath() const { return root_->path("records.log"); }
    std::string dispatcherPath() const { return root_->libraryPath("quellor"); }
    // The descriptor of the dispatcher that the logging library loaded; null when it is not loaded.
    const quellor_descriptor_t* dispatcher() const {
        return static_cast<const quellor_descriptor_t*>(
            symbolOfLoadedLibrary(dispatcherPath(), "quellor_descriptor"));
    }

    std::unique_ptr<TempRuntimeRoot> root_;
};

// With no dispatcher, every name maps to one shared logger with id 0. It is enabled at level 7 but
// not at 5, and a disabled record is never formatted.
TEST_F(LoggingLife, WithoutDispatcherEveryNameGetsTheFallbackAndNothingIsFormatted) {
    start(false);
    Logger* first = Logging::instance().getLogger("vaxo.Orvex.Interface");
    Logger* second = Logging::instance().getLogger("vaxo.Orvex.DmaPort");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->id(), 0u);
    EXPECT_FALSE(first->isEnabled(5));
    EXPECT_TRUE(first->isEnabled(7));
    int formatted = 0;
    VAXO_LOG(first, 5, "tests/logging", Formatted{&formatted});
    EXPECT_EQ(formatted, 0);
}

TEST_F(LoggingLife, LibraryWithoutDescriptorIsUnloadedAgain) {
    start(false);
    // The library is copied under the dispatcher's name after init. Logging::instance() is first
    // called after it is in place.
    root_->copyLibrary(VAXO_TEST_WITHOUT_DESCRIPTOR_PATH, "quellor");
    Logging::instance();
    EXPECT_FALSE(Logging::instance().hasDispatcher());
    EXPECT_FALSE(isLibraryLoaded(dispatcherPath()));
    EXPECT_EQ(Logging::instance().getLogger("vaxo.Orvex.Feature")->id(), 0u);
}

// vaxo.Orvex.Quiet is set to 5, so a record at 4 is not even formatted. The loud logger at 1 goes
// to the file with its level, name and thread id, and the text follows a '|'.
TEST_F(LoggingLife, RecordsReachTheDispatcherOnlyAboveTheThreshold) {
    start(true, "vaxo.*=1,vaxo.Orvex.Quiet=5");
    Logger* loud = Logging::instance().getLogger("vaxo.Orvex.Loud");
    Logger* quiet = Logging::instance().getLogger("vaxo.Orvex.Quiet");
    EXPECT_NE(loud->id(), quiet->id());
    EXPECT_EQ(Logging::instance().getLogger("vaxo.Orvex.Loud"), loud) << "one logger per id";
    int formatted = 0;
    VAXO_LOG(quiet, 4, "tests/logging", Formatted{&formatted});
    EXPECT_EQ(formatted, 0);
    VAXO_LOG_SHORT(loud, 1, "hello " << 42);
    const std::string written = readFile(logPath());
    EXPECT_NE(written.find(" 1 vaxo.Orvex.Loud thread-id="), std::string::npos) << written;
    // The record ends its line (the dispatcher writes CR LF on Windows).
    EXPECT_TRUE(written.find("|hello 42\n") != std::string::npos ||
                written.find("|hello 42\r\n") != std::string::npos)
        << written;
}

// A level set through the dispatcher reaches a logger that was handed out earlier, without
// fetching it again.
TEST_F(LoggingLife, SetLevelChangesTheThresholdAtOnce) {
    start(true, "vaxo.*=5");
    Logger* logger = Logging::instance().getLogger("vaxo.Orvex.Engine");
    EXPECT_FALSE(logger->isEnabled(1));
    // Stops here if the dispatcher is not loaded, since the next line uses the descriptor.
    ASSERT_NE(dispatcher(), nullptr);
    dispatcher()->setLevel("vaxo.Orvex.Engine", 1);
    EXPECT_TRUE(logger->isEnabled(1));
    dispatcher()->setLevel("vaxo.Orvex.NeverAsked", 1);  // no logger has it: nothing happens
    EXPECT_TRUE(logger->isEnabled(1));
}

// After detachAll the logging side has no dispatcher. Records from old loggers are dropped, those
// loggers stay usable, and new names get the fallback id 0.
TEST_F(LoggingLife, AfterDetachRecordsAreDroppedAndNewLoggersFallBack) {
    start(true);
    Logger* before = Logging::instance().getLogger("vaxo.Orvex.Feature");
    ASSERT_NE(before->id(), 0u);
    dispatcher()->detachAll();
    EXPECT_FALSE(Logging::instance().hasDispatcher());
    before->log(5, "dropped");
    EXPECT_EQ(readFile(logPath()).find("dropped"), std::string::npos);
    EXPECT_TRUE(before->isEnabled(1)) << "loggers handed out stay valid";
    EXPECT_EQ(Logging::instance().getLogger("vaxo.Orvex.Other")->id(), 0u);
}

// deinit destroys the logging singleton, and the next init and getLogger bind to the dispatcher
// again. Both lives write into the same QUELLOR_FILE.
TEST_F(LoggingLife, TeardownDetachesAndANewLifeBindsAgain) {
    start(true);
    Logging::instance().getLogger("vaxo.Orvex.A")->log(1, "first life");
    LibraryInitController::deinit();
    EXPECT_FALSE(Logging::exists());
    LibraryInitController::init();
    Logger* again = Logging::instance().getLogger("vaxo.Orvex.A");
    EXPECT_NE(again->id(), 0u);
    again->log(1, "second life");
    const std::string written = readFile(logPath());
    EXPECT_NE(written.find("first life"), std::string::npos);
    EXPECT_NE(written.find("second life"), std::string::npos);
}

TEST_F(LoggingLife, LevelChangesRacingTeardownAndNewLivesAreHarmless) {
    start(true, "vaxo.*=5");
    // The test's own reference keeps the dispatcher loaded while lives come and go.
    SharedLibrary held(dispatcherPath(), true, true);
    ASSERT_NE(held.handle(), nullptr) << held.errorText();
    const auto* quellor =
        static_cast<const quellor_descriptor_t*>(held.symbol("quellor_descriptor"));
    ASSERT_NE(quellor, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<long> changes{0};
    std::thread setter([&] {
        // level = 6 - level alternates the level 1, 5, 1, 5 … until stop is set.
        for (std::uint32_t level = 1; !stop.load(); level = 6 - level) {
            quellor->setLevel("vaxo.Orvex.Raced", level);
            ++changes;
        }
    });
    long lives = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        LibraryInitController::deinit();  // destroys the logging singleton
        LibraryInitController::init();
        // Each life asks for the raced logger, so setLevel has a logger of that name to reach
        // while lives are torn down and rebuilt.
        Logging::instance().getLogger("vaxo.Orvex.Raced")->isEnabled(1);
        ++lives;
    }
    stop.store(true);
    setter.join();
    // Both counts above 1 show that the loop and the setter each ran repeatedly during the second.
    EXPECT_GT(lives, 1);
    EXPECT_GT(changes.load(), 1);

    // The last life still follows level changes.
    Logger* logger = Logging::instance().getLogger("vaxo.Orvex.Raced");
    quellor->setLevel("vaxo.Orvex.Raced", 1);
    EXPECT_TRUE(logger->isEnabled(1));
    quellor->setLevel("vaxo.Orvex.Raced", 5);
    EXPECT_FALSE(logger->isEnabled(1));
}

}  // namespace
