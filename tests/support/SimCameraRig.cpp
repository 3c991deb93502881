#include "tests/support/SimCameraRig.h"

#include <stdexcept>

#include "camera/EnxLibrary.h"
#include "camera/OcmLibrary.h"
#include "platform/LibraryInitController.h"
#include "platform/RuntimeRoot.h"
#include "rvlib/AppletWrapper.h"
#include "rvlib/BoardWrapper.h"
#include "rvlib/RvLibrary.h"
#include "sim/include/rvlib5_sim.h"
#include "tests/support/ProcessEnvironment.h"

namespace vaxo::test {

using templates::platform::SharedLibrary;

template <typename Function>
Function SimCameraRig::control(const SharedLibrary* library, const char* name) const {
    void* address = library != nullptr ? library->symbol(name) : nullptr;
    if (address == nullptr) throw std::runtime_error(std::string("no simulator control ") + name);
    return reinterpret_cast<Function>(address);
}

SimCameraRig::SimCameraRig(const Options& options) {
    root_ = std::make_unique<TempRuntimeRoot>(
        TempRuntimeRoot::Contents{false, options.dispatcher, true});
    if (options.enxlib) root_->copyLibrary(VAXO_TEST_ENXLIB_PATH, "enxlib");
    if (options.genicam) root_->copyLibrary(VAXO_TEST_GENICAM_PATH, "vaxo_genicam");
    root_->writeFile("share/rvsim/boards.json", options.boards);
    setEnvironment("RVSIM_CONFIG", root_->path("share/rvsim/boards.json"));
    setEnvironment("VAXODIR5_64", root_->root());
    // The adapter finds its runtime root and binds the camera libraries once per process. Each
    // case gets a root of its own, found and bound afresh, as in a process of its own: one root
    // and one binding for the whole program would be simpler, but cases need a root that lacks a
    // camera library, and a library that is still loaded from a path cannot go missing there.
    templates::platform::forgetRuntimeRoot();
    camera::enxLibrary().unbind();
    camera::ocmLibrary().unbind();
    if (options.dispatcher) {
        setEnvironment("QUELLOR_LEVELS", "vaxo.Orvex.CameraConnector=1");
        setEnvironment("QUELLOR_FILE", root_->path("quellor.log"));
    }
    // As the adapter's own loading does: the logging that the case sets up (with this root's
    // dispatcher, if any) ends with the rig, and the next case sets up its own.
    LibraryInitController::init();
    Rv_InitLibraries(root_->root().c_str());
    // The same modules the adapter's bindings load (a second load of a path shares the module),
    // kept loaded for the controls. The adapter binds the frame-grabber library once per process
    // and for good, from the first rig's root: every rig reaches that module, whose failures
    // injected by an earlier case are cleared.
    static const std::shared_ptr<SharedLibrary> processRvlib =
        std::make_shared<SharedLibrary>(root_->libraryPath("rvlib5"), false, true);
    rvlib_ = processRvlib;
    control<decltype(&RvSim_clearInjections)>(rvlib_.get(), "RvSim_clearInjections")();
    // A camera library's module may be one an earlier case loaded (on Windows the roots hold hard
    // links to one file, and Wine's loader hands out the module it holds for that file): the
    // simulators start every case afresh.
    if (options.enxlib) {
        enxlib_ = std::make_unique<SharedLibrary>(root_->libraryPath("enxlib"), false, true);
        control<decltype(&EnxSim_reset)>(enxlib_.get(), "EnxSim_reset")();
    }
    if (options.genicam) {
        genicam_ = std::make_unique<SharedLibrary>(root_->libraryPath("vaxo_genicam"), false, true);
        control<decltype(&OcmSim_reset)>(genicam_.get(), "OcmSim_reset")();
    }
}

SimCameraRig::~SimCameraRig() {
    Rv_FreeLibraries();
    LibraryInitController::deinit();
}

std::shared_ptr<BoardWrapper> SimCameraRig::loadBoard(unsigned boardIndex,
                                                      const std::string& appletJson) {
    const std::string file = "applets/board" + std::to_string(boardIndex) + ".bsx";
    root_->writeFile(file, appletJson);
    RvGrabber* handle = Rv_InitEx(root_->path(file).c_str(), boardIndex, 0);
    if (handle == nullptr) {
        throw std::runtime_error("Rv_InitEx failed: " +
                                 std::to_string(Rv_getLastErrorNumber(nullptr)));
    }
    auto board = BoardWrapper::create(static_cast<std::int32_t>(boardIndex));
    board->setApplet(AppletWrapper::create(handle));
    return board;
}

void SimCameraRig::failParameterRead(int parameter, unsigned port, std::int32_t input,
                                     int status) const {
    control<decltype(&RvSim_failParameterRead)>(rvlib_.get(), "RvSim_failParameterRead")(
        parameter, port, 0, input, status, input);
}

void SimCameraRig::answerParameterRead(int parameter, unsigned port, std::int32_t input,
                                       std::int32_t value) const {
    control<decltype(&RvSim_failParameterRead)>(rvlib_.get(), "RvSim_failParameterRead")(
        parameter, port, 0, input, RV_OK, value);
}

std::string SimCameraRig::log() const { return readFile(root_->path("quellor.log")); }

namespace {

template <typename Read>
std::string readText(Read read) {
    char text[4096] = {};
    std::uint32_t length = sizeof(text);
    if (read(text, &length) != 0) return "<unavailable>";
    return text;
}

template <typename Read>
std::vector<std::int64_t> readArguments(Read read) {
    std::vector<std::int64_t> values(16);
    const std::int32_t count = read(values.data(), static_cast<std::int32_t>(values.size()));
    values.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return values;
}

}  // namespace

EnxSimLiveCounts SimCameraRig::enxLive() const {
    EnxSimLiveCounts counts{};
    control<decltype(&EnxSim_getLiveCounts)>(enxlib_.get(), "EnxSim_getLiveCounts")(&counts);
    return counts;
}

EnxSimCameraState SimCameraRig::enxCamera(unsigned board, unsigned port, unsigned camera) const {
    EnxSimCameraState state{};
    if (control<decltype(&EnxSim_getCameraState)>(enxlib_.get(), "EnxSim_getCameraState")(
            board, port, camera, &state) != 0) {
        throw std::runtime_error("no such simulated GigE camera");
    }
    return state;
}

std::string SimCameraRig::enxParameter(unsigned board, unsigned port, unsigned camera,
                                       const char* name) const {
    auto get = control<decltype(&EnxSim_getParameter)>(enxlib_.get(), "EnxSim_getParameter");
    return readText([&](char* text, std::uint32_t* length) {
        return get(board, port, camera, name, text, length);
    });
}

std::vector<EnxSimActionCommand> SimCameraRig::enxActionCommands(unsigned board, unsigned port,
                                                                 unsigned camera) const {
    auto get =
        control<decltype(&EnxSim_getActionCommand)>(enxlib_.get(), "EnxSim_getActionCommand");
    std::vector<EnxSimActionCommand> commands;
    EnxSimActionCommand command{};
    while (get(board, port, camera, static_cast<std::uint32_t>(commands.size()), &command) == 0) {
        commands.push_back(command);
    }
    return commands;
}

std::int64_t SimCameraRig::enxCallCount(const char* operation) const {
    return control<decltype(&EnxSim_callCount)>(enxlib_.get(), "EnxSim_callCount")(operation);
}

std::vector<std::int64_t> SimCameraRig::enxLastArguments(const char* operation) const {
    auto get = control<decltype(&EnxSim_lastArguments)>(enxlib_.get(), "EnxSim_lastArguments");
    return readArguments([&](std::int64_t* values, std::int32_t capacity) {
        return get(operation, values, capacity);
    });
}

std::string SimCameraRig::enxLastText(const char* operation) const {
    auto get = control<decltype(&EnxSim_lastText)>(enxlib_.get(), "EnxSim_lastText");
    return readText(
        [&](char* text, std::uint32_t* length) { return get(operation, text, length); });
}

void SimCameraRig::enxInjectFailure(const char* operation, std::int32_t status, bool always) const {
    if (control<decltype(&EnxSim_injectFailure)>(enxlib_.get(), "EnxSim_injectFailure")(
            operation, status, always ? 1 : 0) != 0) {
        throw std::runtime_error(std::string("cannot inject a failure into ") + operation);
    }
}

void SimCameraRig::enxSetCameraFault(unsigned board, unsigned port, unsigned camera,
                                     int fault) const {
    control<decltype(&EnxSim_setCameraFault)>(enxlib_.get(), "EnxSim_setCameraFault")(
        board, port, camera, fault);
}

void SimCameraRig::enxSetPortFault(unsigned board, unsigned port, int fault) const {
    control<decltype(&EnxSim_setPortFault)>(enxlib_.get(), "EnxSim_setPortFault")(board, port,
                                                                                  fault);
}

OcmSimLiveCounts SimCameraRig::ocmLive() const {
    OcmSimLiveCounts counts{};
    control<decltype(&OcmSim_getLiveCounts)>(genicam_.get(), "OcmSim_getLiveCounts")(&counts);
    return counts;
}

OcmSimCameraState SimCameraRig::ocmCamera(unsigned board, unsigned port, unsigned camera) const {
    OcmSimCameraState state{};
    if (control<decltype(&OcmSim_getCameraState)>(genicam_.get(), "OcmSim_getCameraState")(
            board, port, camera, &state) != 0) {
        throw std::runtime_error("no such simulated GenICam camera");
    }
    return state;
}

std::string SimCameraRig::ocmParameter(unsigned board, unsigned port, unsigned camera,
                                       const char* name) const {
    auto get = control<decltype(&OcmSim_getParameter)>(genicam_.get(), "OcmSim_getParameter");
    return readText([&](char* text, std::uint32_t* length) {
        return get(board, port, camera, name, text, length);
    });
}

std::int64_t SimCameraRig::ocmCallCount(const char* operation) const {
    return control<decltype(&OcmSim_callCount)>(genicam_.get(), "OcmSim_callCount")(operation);
}

std::vector<std::int64_t> SimCameraRig::ocmLastArguments(const char* operation) const {
    auto get = control<decltype(&OcmSim_lastArguments)>(genicam_.get(), "OcmSim_lastArguments");
    return readArguments([&](std::int64_t* values, std::int32_t capacity) {
        return get(operation, values, capacity);
    });
}

void SimCameraRig::ocmInjectFailure(const char* operation, std::int32_t status, bool always) const {
    if (control<decltype(&OcmSim_injectFailure)>(genicam_.get(), "OcmSim_injectFailure")(
            operation, status, always ? 1 : 0) != 0) {
        throw std::runtime_error(std::string("cannot inject a failure into ") + operation);
    }
}

void SimCameraRig::ocmSetCameraFault(unsigned board, unsigned port, unsigned camera,
                                     int fault) const {
    control<decltype(&OcmSim_setCameraFault)>(genicam_.get(), "OcmSim_setCameraFault")(
        board, port, camera, fault);
}

}  // namespace vaxo::test
