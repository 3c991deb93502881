#pragma once

#include <memory>

#include "camera/CameraConnector.h"
#include "sim/include/enxlib.h"

class EnxActionCommands;

// The camera connector of GigE boards: opens the GigE camera library for the board, builds one
// port per camera port of the applet's processes, connects at most one camera per port on
// "Detect", and gives the configurator and the action commands their library handles.
//
// Shared by every video channel of the board and, like its base, without a lock: the host calls
// the features of one board from one thread at a time.
class EnxCameraConnector : public CameraConnector {
  public:
    static std::shared_ptr<EnxCameraConnector> create();
    EnxCameraConnector();
    // Drops the ports (disconnecting their cameras), then closes the board.
    ~EnxCameraConnector() override;

    void detect() override;
    void initialize() override;
    void close() override;
    // The base state, with the action commands enabled only in CameraConnected.
    void updateState(std::uint32_t state) override;
    // Files one port per camera port of every applet process, keyed by its port index.
    virtual void createPorts(EnxBoardHandle boardHandle);

    EnxBoardHandle boardHandle() const { return boardHandle_; }
    std::shared_ptr<EnxActionCommands> actionCommands() const { return actionCommands_; }

  private:
    // Undoes a partial initialise: drops the ports and closes the board again.
    void releaseBoard();

    EnxBoardHandle boardHandle_ = nullptr;
    std::shared_ptr<EnxActionCommands> actionCommands_;
};
