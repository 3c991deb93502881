#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/cameras/CallLog.h"
#include "sim/cameras/CameraMachine.h"
#include "sim/include/enxlib.h"

// The library opened for one board (an EnxBoardHandle).
struct EnxBoardRecord {
    unsigned boardIndex = 0;
    std::vector<bool> discovered;  // per port: a discovery has covered it
    // The live camera handles of the board, by port and camera number.
    std::map<std::pair<unsigned, unsigned>, EnxCameraRecord*> cameras;
};

// One camera handle (an EnxCameraHandle).
struct EnxCameraRecord {
    EnxBoardRecord* board = nullptr;
    unsigned port = 0;
    unsigned number = 0;
    camsim::SimCamera* camera = nullptr;
    EnxCameraInfo info{};
    std::map<std::string, std::string> texts;  // value texts handed out, by parameter name
};

namespace enxsim {

// The operations, in ordinal order.
enum Operation : int {
    InitBoard,
    FreeBoard,
    DiscoverCameras,
    GetCameraCount,
    GetCameraInfo,
    FreeCamera,
    ConnectCamera,
    DisconnectCamera,
    SetIntegerValue,
    GetIntegerValue,
    SetBooleanValue,
    GetBooleanValue,
    SetFloatValue,
    GetFloatValue,
    SetStringValue,
    GetStringValue,
    SetEnumerationValue,
    GetEnumerationValue,
    ExecuteCommand,
    StartAcquisition,
    StopAcquisition,
    GetErrorDescription,
    WriteCameraValue,
    GetCameraByIndex,
    SendActionCommand,
    OperationCount
};

// The library's process-wide state: the cameras of the machine, the live board and camera
// handles, and the call log. Every export and control takes mutex() for its whole run.
class EnxSimLibrary {
  public:
    static EnxSimLibrary& instance();

    std::mutex& mutex() { return mutex_; }
    camsim::CallLog& calls() { return calls_; }
    // The machine, read from the boards file on first use and again by an Enx_initBoard that
    // finds no board open.
    camsim::CameraMachine& machine();

    std::int32_t openBoard(std::int32_t boardIndex, EnxBoardHandle* handle);
    std::int32_t freeBoard(EnxBoardHandle handle);
    // Null for a handle that is not live.
    EnxBoardRecord* board(EnxBoardHandle handle);
    EnxCameraRecord* camera(EnxCameraHandle handle);
    // Connected camera of a live handle, or the status why not.
    std::int32_t connectedCamera(EnxCameraHandle handle, camsim::SimCamera*& camera);

    std::int32_t discover(EnxBoardRecord& board, std::int32_t port);
    std::int32_t cameraCount(EnxBoardRecord& board, std::uint32_t port);
    std::int32_t fetchCamera(EnxBoardRecord& board, std::uint32_t port, std::uint32_t number,
                             EnxCameraHandle* handle);
    // Releases a camera handle, disconnecting the camera.
    void releaseCamera(EnxCameraRecord* record);

    // Forgets every handle, the machine and the call log.
    void reset();
    std::size_t boardHandles() const { return boards_.size(); }
    std::size_t cameraHandles() const { return cameras_.size(); }

  private:
    EnxSimLibrary();

    std::mutex mutex_;
    camsim::CallLog calls_;
    std::optional<camsim::CameraMachine> machine_;
    std::set<EnxBoardRecord*> boards_;
    std::set<EnxCameraRecord*> cameras_;
};

// The status a parameter access outcome is reported with.
std::int32_t accessStatus(camsim::Access access);
// The description of any status (Enx_getErrorDescription).
const char* describe(std::int32_t status);

}  // namespace enxsim
