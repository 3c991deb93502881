#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/cameras/CameraStatuses.h"
#include "sim/cameras/SimCamera.h"
#include "sim/cameras/SimCameraLibrary.h"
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

// The codes of the outcomes the simulated camera libraries share.
constexpr camsim::CameraStatuses kStatuses{
    ENX_OK,
    ENX_ERR_INVALID_ARGUMENT,
    ENX_ERR_INVALID_HANDLE,
    ENX_ERR_INVALID_PORT,
    ENX_ERR_NOT_CONNECTED,
    ENX_ERR_NOT_DISCOVERED,
    ENX_ERR_UNKNOWN_PARAMETER,
    ENX_ERR_WRONG_TYPE,
    ENX_ERR_OUT_OF_RANGE,
    ENX_ERR_INVALID_ENTRY,
    ENX_ERR_ACCESS_DENIED,
    ENX_ERR_NOT_ENOUGH_MEMORY,
    ENX_ERR_INTERNAL,
};

// The library's process-wide state: the cameras of the machine, the live board and camera
// handles, and the call log. Every export and control takes mutex() for its whole run.
class EnxSimLibrary : public camsim::SimCameraLibrary<EnxCameraRecord> {
  public:
    static EnxSimLibrary& instance();

    // The machine is read again by an Enx_initBoard that finds no board open.
    std::int32_t openBoard(std::int32_t boardIndex, EnxBoardHandle* handle);
    std::int32_t freeBoard(EnxBoardHandle handle);
    // Null for a handle that is not live.
    EnxBoardRecord* board(EnxBoardHandle handle);

    std::int32_t discover(EnxBoardRecord& board, std::int32_t port);
    std::int32_t cameraCount(EnxBoardRecord& board, std::uint32_t port);
    std::int32_t fetchCamera(EnxBoardRecord& board, std::uint32_t port, std::uint32_t number,
                             EnxCameraHandle* handle);
    // Releases a camera handle, disconnecting the camera.
    void releaseCamera(EnxCameraRecord* record);

    // Forgets every handle, the machine and the call log.
    void reset();
    std::size_t boardHandles() const { return boards_.size(); }

  private:
    EnxSimLibrary();

    std::set<EnxBoardRecord*> boards_;
};

// The description of any status (Enx_getErrorDescription).
const char* describe(std::int32_t status);

}  // namespace enxsim
