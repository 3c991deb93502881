/*
 * Sets up and tears down the camera-library fixture. The constructor writes the two-board
 * configuration and points RVSIM_CONFIG at it. It then copies both camera libraries from the build
 * folder into the temporary root, loads them, and initialises the frame-grabber library. The
 * destructor resets the simulated state of each loaded library, frees any grabber made by
 * loadApplet, and releases the initialisation. The parameter helpers call each library's
 * getParameter control and turn a failure into text.
 */
#include "tests/sim/CameraLibraryFixture.h"

#include <filesystem>

#include "sim/include/enxlib_sim.h"
#include "sim/include/vaxo_genicam_sim.h"
#include "tests/support/ProcessEnvironment.h"

namespace vaxo::test {

// Each camera belongs to one port of its board, and a port may hold several cameras. Only cameras
// with a parameters list define parameters here.
const char* const CameraLibraryFixture::kBoards = R"({
    "boards": [
        {"index": 0, "type": 2897, "name": "Orvex VX-GEV Quad", "cameraPortCount": 4,
         "cameras": [
            {"port": 0, "name": "Cam A0", "serialNumber": "A0"},
            {"port": 0, "name": "Cam A1", "serialNumber": "A1"},
            {"port": 0, "name": "Cam A2", "serialNumber": "A2"},
            {"port": 1, "name": "Orvex GC-2450M", "serialNumber": "GC24-000117",
             "parameters": [
                {"name": "Width", "type": "integer", "value": 2448, "min": 16, "max": 2448},
                {"name": "ExposureTime", "type": "float", "value": 10000.0, "min": 10.0,
                 "max": 1000000.0},
                {"name": "ReverseX", "type": "boolean", "value": false},
                {"name": "DeviceUserID", "type": "string", "value": "line-1", "maxLength": 8},
                {"name": "PixelFormat", "type": "enumeration", "value": "Mono8",
                 "entries": ["Mono8", "Mono12"]},
                {"name": "SensorTemperature", "type": "float", "value": 41.5, "writable": false},
                {"name": "TriggerSoftware", "type": "command"}]},
            {"port": 3, "name": "Cam D0", "serialNumber": "D0"}]},
        {"index": 5, "type": 1873, "name": "Orvex VX-CXP Quad", "cameraPortCount": 3,
         "cameras": [
            {"port": 0, "name": "Orvex CX-5000M", "serialNumber": "CX50-000021",
             "parameters": [{"name": "Gain", "type": "integer", "value": 1, "min": 0, "max": 24}]},
            {"port": 1, "name": "Cam X1"},
            {"port": 2, "name": "Cam X2"}]}
    ]})";

CameraLibraryFixture::CameraLibraryFixture() {
    root_.writeFile("share/rvsim/boards.json", kBoards);
    // This is set before Rv_InitLibraries below, so that initialisation reads this file.
    setEnvironment("RVSIM_CONFIG", root_.path("share/rvsim/boards.json"));
    // The camera libraries are built beside the frame-grabber library.
    const std::filesystem::path bin =
        std::filesystem::path(TempRuntimeRoot::builtRvlib()).parent_path();
    // Each library is copied from the build folder into the root under its own name, where
    // libraryPath finds it.
    for (const char* name : {"enxlib", "vaxo_genicam"}) {
        root_.copyLibrary((bin / TempRuntimeRoot::libraryFile(name)).string(), name);
    }
    // Kept loaded like the adapter keeps them: the libraries' state lives for the process.
    enxlib_ = std::make_unique<vaxo::templates::platform::SharedLibrary>(
        root_.libraryPath("enxlib"), false, true);
    genicam_ = std::make_unique<vaxo::templates::platform::SharedLibrary>(
        root_.libraryPath("vaxo_genicam"), false, true);
    EXPECT_NE(enxlib_->handle(), nullptr) << enxlib_->errorText();
    EXPECT_NE(genicam_->handle(), nullptr) << genicam_->errorText();
    // The status is not checked here; later calls show whether the boards were read.
    Rv_InitLibraries(nullptr);
}

CameraLibraryFixture::~CameraLibraryFixture() {
    // Only a loaded library is reset. The libraries stay loaded across tests, so their simulated
    // state is cleared here, before the grabber is freed and the initialisation released.
    if (enxlib_->handle() != nullptr) enxControl<decltype(EnxSim_reset)>("EnxSim_reset")();
    if (genicam_->handle() != nullptr) ocmControl<decltype(OcmSim_reset)>("OcmSim_reset")();
    if (grabber_ != nullptr) Rv_FreeGrabber(grabber_);
    Rv_FreeLibraries();
}

std::string CameraLibraryFixture::enxParameter(unsigned board, unsigned port, unsigned camera,
                                               const char* name) const {
    char text[256] = {};
    uint32_t length = sizeof text;
    // length passes the buffer size in. A nonzero status comes back as the word status followed by
    // the code, so a failed comparison shows the code.
    const int32_t status = enxControl<decltype(EnxSim_getParameter)>("EnxSim_getParameter")(
        board, port, camera, name, text, &length);
    return status == 0 ? std::string(text) : "status " + std::to_string(status);
}

std::string CameraLibraryFixture::ocmParameter(unsigned board, unsigned port, unsigned camera,
                                               const char* name) const {
    char text[256] = {};
    uint32_t length = sizeof text;
    const int32_t status = ocmControl<decltype(OcmSim_getParameter)>("OcmSim_getParameter")(
        board, port, camera, name, text, &length);
    return status == 0 ? std::string(text) : "status " + std::to_string(status);
}

RvGrabber* CameraLibraryFixture::loadApplet(unsigned board, unsigned cameraPorts) {
    // For example, cameraPorts 4 writes a single process named Cameras with {"cameraPorts": 4,
    // "dmas": []}.
    root_.writeFile("applets/camera.bsx", R"({"name": "Cameras", "processes": [{"cameraPorts": )" +
                                              std::to_string(cameraPorts) + R"(, "dmas": []}]})");
    // The grabber is kept in grabber_, which the destructor frees. A failed load leaves null
    // there.
    grabber_ = Rv_InitEx(root_.path("applets/camera.bsx").c_str(), board, 0);
    EXPECT_NE(grabber_, nullptr) << Rv_getLastErrorNumber(nullptr);
    return grabber_;
}

}  // namespace vaxo::test
