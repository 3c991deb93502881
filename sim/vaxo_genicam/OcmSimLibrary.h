#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "sim/cameras/CameraStatuses.h"
#include "sim/cameras/SimCamera.h"
#include "sim/cameras/SimCameraLibrary.h"
#include "sim/include/vaxo_genicam.h"

// The library opened on one board's grabber (an OcmLibraryHandle).
struct OcmLibraryRecord {
    unsigned boardIndex = 0;
    bool discovered = false;
    std::map<unsigned, OcmCameraRecord*> cameras;  // live camera handles by port
};

// The camera of one port (an OcmCameraHandle).
struct OcmCameraRecord {
    OcmLibraryRecord* library = nullptr;
    unsigned port = 0;
    camsim::SimCamera* camera = nullptr;
    std::string id;
    std::string vendor;
    OcmCameraInfo info{};
    std::map<std::string, std::string> texts;  // value texts handed out, by parameter name
};

namespace ocmsim {

// The operations, in ordinal order.
enum Operation : int {
    Open,
    Close,
    Discover,
    GetCameraInfo,
    ConnectCamera,
    GetPortCount,
    GetCamera,
    SetIntegerValue,
    GetIntegerValue,
    SetBooleanValue,
    GetBooleanValue,
    SetFloatValue,
    GetFloatValue,
    SetStringValue,
    GetStringValue,
    SetEnumerationValue,
    ExecuteCommand,
    GetEnumerationValue,
    OperationCount
};

// The codes of the outcomes the simulated camera libraries share.
constexpr camsim::CameraStatuses kStatuses{
    OCM_OK,
    OCM_ERR_INVALID_ARGUMENT,
    OCM_ERR_INVALID_HANDLE,
    OCM_ERR_INVALID_PORT,
    OCM_ERR_NOT_CONNECTED,
    OCM_ERR_NOT_DISCOVERED,
    OCM_ERR_UNKNOWN_PARAMETER,
    OCM_ERR_WRONG_TYPE,
    OCM_ERR_OUT_OF_RANGE,
    OCM_ERR_INVALID_ENTRY,
    OCM_ERR_ACCESS_DENIED,
    OCM_ERR_NOT_ENOUGH_MEMORY,
    OCM_ERR_INTERNAL,
};

// The library's process-wide state: the cameras of the machine, the live library and camera
// handles, and the call log. Every export and control takes mutex() for its whole run.
class OcmSimLibrary : public camsim::SimCameraLibrary<OcmCameraRecord> {
  public:
    static OcmSimLibrary& instance();

    // The machine is read again by an Ocm_open that finds no library handle open.
    std::int32_t open(RvGrabber* grabber, OcmLibraryHandle* handle);
    std::int32_t close(OcmLibraryHandle handle);
    // Null for a handle that is not live.
    OcmLibraryRecord* library(OcmLibraryHandle handle);
    std::int32_t portCount(OcmLibraryRecord& library);
    std::int32_t fetchCamera(OcmLibraryRecord& library, std::uint32_t port,
                             OcmCameraHandle* handle);
    // The description record as the camera's fault shapes it; null with the "noInfo" fault.
    const OcmCameraInfo* describe(OcmCameraRecord& record);

    // Forgets every handle, the machine and the call log.
    void reset();
    std::size_t libraryHandles() const { return libraries_.size(); }

  private:
    OcmSimLibrary();
    void releaseCamera(OcmCameraRecord* record);

    std::set<OcmLibraryRecord*> libraries_;
};

}  // namespace ocmsim
