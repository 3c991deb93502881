/*
 * Builds a temporary runtime root holding only the simulated library and a copy of the boards
 * file, points the simulator at that copy through the environment, then initialises the library
 * and binds the simulator's test controls from it. The constructor clears injected failures and
 * records baseline call and reclaim counts. callCount and liveCounts then report relative to that
 * baseline, so each SimRuntime sees only its own activity.
 */
#include "tests/support/SimRuntime.h"

#include <filesystem>
#include <stdexcept>

#include "rvlib/RvLibrary.h"
#include "tests/support/ProcessEnvironment.h"

namespace vaxo::test {

SimRuntime::SimRuntime() {
    // Only the simulated library goes into bin; no adapter or quellor.
    root_ = std::make_unique<TempRuntimeRoot>(TempRuntimeRoot::Contents{false, false, true});
    root_->copyIn(TempRuntimeRoot::simDataDir() + "/share/rvsim/boards.json",
                  "share/rvsim/boards.json");
    // The variable names the root's copy, so the build's own data file is never used directly.
    setEnvironment("RVSIM_CONFIG", root_->path("share/rvsim/boards.json"));
    // Bound from the named root, wherever the test executable lives.
    Rv_InitLibraries(root_->root().c_str());
    controls_ = &SimControls::processRvlib(*root_);
    clearInjections();
    // The baselines are taken after initialisation, so calls made by Rv_InitLibraries do not show
    // in callCount.
    startCalls_ = rvlibCallCounts(*controls_);
    startLive_ = liveCounts();
}

SimRuntime::~SimRuntime() { Rv_FreeLibraries(); }

std::string SimRuntime::writeFile(const std::string& relativePath,
                                  const std::string& content) const {
    root_->writeFile(relativePath, content);
    return root_->path(relativePath);
}

std::string SimRuntime::sampleApplet(const std::string& fileName) {
    return (std::filesystem::path(VAXO_TEST_SAMPLE_APPLET_DIR) / fileName)
        .make_preferred()
        .string();
}

template <typename Function>
Function SimRuntime::control(const char* name) const {
    return controls_->get<Function>(name);
}

void SimRuntime::injectFailure(const char* operation, std::int64_t code, bool always) const {
    control<decltype(&RvSim_injectFailure)>("RvSim_injectFailure")(operation, code, always ? 1 : 0);
}

void SimRuntime::failParameterRead(int parameter, unsigned int port, bool anyInput,
                                   std::int32_t input, int status, std::int64_t value) const {
    control<decltype(&RvSim_failParameterRead)>("RvSim_failParameterRead")(
        parameter, port, anyInput ? 1 : 0, input, status, value);
}

void SimRuntime::clearInjections() const {
    control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
}

std::int64_t SimRuntime::callCount(const char* operation) const {
    const std::int64_t count = control<decltype(&RvSim_callCount)>("RvSim_callCount")(operation);
    const auto start = startCalls_.find(operation);
    // Relative to the baseline (7 now, 3 at start gives 4). A negative count passes through
    // unchanged, as does any operation missing from the baseline.
    return count >= 0 && start != startCalls_.end() ? count - start->second : count;
}

std::vector<std::int64_t> SimRuntime::lastArguments(const char* operation) const {
    std::vector<std::int64_t> values(16);
    const int count = control<decltype(&RvSim_lastArguments)>("RvSim_lastArguments")(
        operation, values.data(), static_cast<int>(values.size()));
    // Holds at most 16 values; a zero or negative count yields an empty vector.
    values.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return values;
}

std::string SimRuntime::lastText(const char* operation) const {
    char text[4096] = {};
    unsigned int length = sizeof(text);
    // A nonzero status gives an empty string; otherwise the text ends at its first null byte.
    if (control<decltype(&RvSim_lastText)>("RvSim_lastText")(operation, text, &length) != 0) {
        return std::string();
    }
    return text;
}

RvSimLiveCounts SimRuntime::liveCounts() const {
    RvSimLiveCounts counts{};
    control<decltype(&RvSim_getLiveCounts)>("RvSim_getLiveCounts")(&counts);
    // Only the reclaimed counters are made relative; the other fields stay absolute.
    counts.reclaimedGrabbers -= startLive_.reclaimedGrabbers;
    counts.reclaimedMemoryHeads -= startLive_.reclaimedMemoryHeads;
    return counts;
}

}  // namespace vaxo::test
