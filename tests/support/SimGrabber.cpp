/*
 * Sets up one simulated frame grabber for a test case: a temporary root holding the boards file
 * and the applet, the frame-grabber library initialised from that root, and an Rv_InitEx handle on
 * board 0. Test controls come from the process-wide module bound by the first grabber. Each
 * grabber therefore clears leftover injected failures and records the call counts before opening
 * its handle, so callCount reports only calls made since construction.
 */
#include "tests/support/SimGrabber.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "rvlib/RvLibrary.h"
#include "tests/support/ProcessEnvironment.h"

namespace vaxo::test {

SimGrabber::SimGrabber(const std::string& appletJson) {
    root_ = std::make_unique<TempRuntimeRoot>(TempRuntimeRoot::Contents{false, false, true});
    root_->copyIn(TempRuntimeRoot::simDataDir() + "/share/rvsim/boards.json",
                  "share/rvsim/boards.json");
    root_->writeFile("applets/test.bsx", appletJson);
    setEnvironment("RVSIM_CONFIG", root_->path("share/rvsim/boards.json"));
    // Bound from the named root, wherever the test executable lives.
    Rv_InitLibraries(root_->root().c_str());
    // processRvlib binds only on its first call, so it must come after Rv_InitLibraries; later
    // grabbers reach that first root's module.
    controls_ = &SimControls::processRvlib(*root_);
    clearInjections();
    // Taken before Rv_InitEx, so the calls made while opening the handle count toward this
    // grabber.
    startCalls_ = rvlibCallCounts(*controls_);
    handle_ = Rv_InitEx(root_->path("applets/test.bsx").c_str(), 0, 0);
    if (handle_ == nullptr) {
        throw std::runtime_error("Rv_InitEx failed: " +
                                 std::to_string(Rv_getLastErrorNumber(nullptr)));
    }
}

SimGrabber::~SimGrabber() {
    // The handle is released while the libraries are still initialised.
    if (handle_ != nullptr) Rv_FreeGrabber(handle_);
    Rv_FreeLibraries();
}

std::string SimGrabber::triggeredApplet(unsigned width, unsigned height, const char* format) {
    std::ostringstream json;
    json << R"({"name": "Triggered", "frameRate": 0, "triggerMode": "software", "processes": [)"
         << R"({"cameraPorts": 1, "dmas": [{"width": )" << width << R"(, "height": )" << height
         << R"(, "format": ")" << format << R"(", "maxWidth": 8192, "maxHeight": 8192}]}]})";
    return json.str();
}

template <typename Function>
Function SimGrabber::control(const char* name) const {
    return controls_->get<Function>(name);
}

void SimGrabber::trigger(unsigned dma, unsigned count) const {
    if (control<decltype(&RvSim_trigger)>("RvSim_trigger")(0, dma, count) != 0) {
        throw std::runtime_error("RvSim_trigger failed");
    }
}

void SimGrabber::waitIdle(unsigned dma) const {
    if (control<decltype(&RvSim_waitIdle)>("RvSim_waitIdle")(0, dma, 10000) != 0) {
        throw std::runtime_error("RvSim_waitIdle timed out");
    }
}

RvSimCounters SimGrabber::counters(unsigned dma) const {
    RvSimCounters result{};
    control<decltype(&RvSim_getCounters)>("RvSim_getCounters")(0, dma, &result);
    return result;
}

void SimGrabber::injectFailure(const char* operation, std::int64_t code, bool always) const {
    control<decltype(&RvSim_injectFailure)>("RvSim_injectFailure")(operation, code, always ? 1 : 0);
}

void SimGrabber::clearInjections() const {
    control<decltype(&RvSim_clearInjections)>("RvSim_clearInjections")();
}

std::vector<std::int64_t> SimGrabber::lastArguments(const char* operation) const {
    std::vector<std::int64_t> values(16);
    const int count = control<decltype(&RvSim_lastArguments)>("RvSim_lastArguments")(
        operation, values.data(), static_cast<int>(values.size()));
    // A zero or negative count gives an empty vector, and at most 16 values are ever returned.
    values.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return values;
}

std::int64_t SimGrabber::callCount(const char* operation) const {
    const std::int64_t count = control<decltype(&RvSim_callCount)>("RvSim_callCount")(operation);
    const auto start = startCalls_.find(operation);
    // For example, 7 calls now and 3 at construction give 4. A negative count is returned
    // unchanged, and so is the count of an operation absent from the start snapshot.
    return count >= 0 && start != startCalls_.end() ? count - start->second : count;
}

void SimGrabber::deliverError(unsigned dma, std::int64_t code) const {
    control<decltype(&RvSim_deliverError)>("RvSim_deliverError")(0, dma, code);
}

}  // namespace vaxo::test
