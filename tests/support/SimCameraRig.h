#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedLibrary.h"
#include "sim/include/enxlib_sim.h"
#include "sim/include/vaxo_genicam_sim.h"
#include "tests/support/TempRuntimeRoot.h"

class BoardWrapper;

namespace vaxo::test {

// A runtime root with the simulated frame-grabber library, the two simulated camera libraries
// and (optionally) the log dispatcher, named by VAXODIR5_64 so that the adapter's camera
// bindings load the libraries from it, plus the libraries' test controls. One rig per test case,
// made before anything asks for the root or a logger: the adapter's root lookup and camera
// bindings are process-wide, and the rig makes them find its root and bind its libraries anew,
// so that a whole test program runs in one process as each case does in a process of its own.
class SimCameraRig {
  public:
    struct Options {
        std::string boards;  // the boards file, cameras included
        bool enxlib = true;
        bool genicam = true;
        // Records of the "vaxo.Orvex.CameraConnector" logger from level 1 go to log().
        bool dispatcher = false;
    };

    explicit SimCameraRig(const Options& options);
    ~SimCameraRig();
    SimCameraRig(const SimCameraRig&) = delete;
    SimCameraRig& operator=(const SimCameraRig&) = delete;

    // The runtime root is found from the executable's own folder first; below a bin or lib
    // folder, the rig's root cannot be named and the test must skip.
    static bool unusable() { return TempRuntimeRoot::executableImpliesRoot(); }

    const TempRuntimeRoot& root() const { return *root_; }
    // Loads the applet described by appletJson onto the board and returns the board holding it.
    std::shared_ptr<BoardWrapper> loadBoard(unsigned boardIndex, const std::string& appletJson);
    // Makes reads of a frame-grabber parameter fail, as rvlib5_sim.h's RvSim_failParameterRead.
    void failParameterRead(int parameter, unsigned port, std::int32_t input, int status) const;
    // Makes reads of a frame-grabber parameter with `input` passed in succeed with `value`.
    void answerParameterRead(int parameter, unsigned port, std::int32_t input,
                             std::int32_t value) const;
    // What the dispatcher wrote so far.
    std::string log() const;

    // GigE camera library controls.
    EnxSimLiveCounts enxLive() const;
    EnxSimCameraState enxCamera(unsigned board, unsigned port, unsigned camera) const;
    std::string enxParameter(unsigned board, unsigned port, unsigned camera,
                             const char* name) const;
    std::vector<EnxSimActionCommand> enxActionCommands(unsigned board, unsigned port,
                                                       unsigned camera) const;
    std::int64_t enxCallCount(const char* operation) const;
    std::vector<std::int64_t> enxLastArguments(const char* operation) const;
    std::string enxLastText(const char* operation) const;
    void enxInjectFailure(const char* operation, std::int32_t status, bool always = false) const;
    void enxSetCameraFault(unsigned board, unsigned port, unsigned camera, int fault) const;
    void enxSetPortFault(unsigned board, unsigned port, int fault) const;

    // GenICam camera library controls.
    OcmSimLiveCounts ocmLive() const;
    OcmSimCameraState ocmCamera(unsigned board, unsigned port, unsigned camera) const;
    std::string ocmParameter(unsigned board, unsigned port, unsigned camera,
                             const char* name) const;
    std::int64_t ocmCallCount(const char* operation) const;
    std::vector<std::int64_t> ocmLastArguments(const char* operation) const;
    void ocmInjectFailure(const char* operation, std::int32_t status, bool always = false) const;
    void ocmSetCameraFault(unsigned board, unsigned port, unsigned camera, int fault) const;

  private:
    template <typename Function>
    Function control(const templates::platform::SharedLibrary* library, const char* name) const;

    std::unique_ptr<TempRuntimeRoot> root_;
    // The frame-grabber library is bound once per process and shared by every rig.
    std::shared_ptr<templates::platform::SharedLibrary> rvlib_;
    std::unique_ptr<templates::platform::SharedLibrary> enxlib_;
    std::unique_ptr<templates::platform::SharedLibrary> genicam_;
    std::vector<void*> grabbers_;
};

}  // namespace vaxo::test
