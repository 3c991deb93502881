#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/cameras/CallLog.h"
#include "sim/cameras/CameraMachine.h"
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

// The library's process-wide state: the cameras of the machine, the live library and camera
// handles, and the call log. Every export and control takes mutex() for its whole run.
class OcmSimLibrary {
  public:
    static OcmSimLibrary& instance();

    std::mutex& mutex() { return mutex_; }
    camsim::CallLog& calls() { return calls_; }
    // The machine, read from the boards file on first use and again by an Ocm_open that finds
    // no library handle open.
    camsim::CameraMachine& machine();

    std::int32_t open(RvGrabber* grabber, OcmLibraryHandle* handle);
    std::int32_t close(OcmLibraryHandle handle);
    // Null for a handle that is not live.
    OcmLibraryRecord* library(OcmLibraryHandle handle);
    OcmCameraRecord* camera(OcmCameraHandle handle);
    // Connected camera of a live handle, or the status why not.
    std::int32_t connectedCamera(OcmCameraHandle handle, camsim::SimCamera*& camera);
    std::int32_t portCount(OcmLibraryRecord& library);
    std::int32_t fetchCamera(OcmLibraryRecord& library, std::uint32_t port,
                             OcmCameraHandle* handle);
    // The description record as the camera's fault shapes it; null with the "noInfo" fault.
    const OcmCameraInfo* describe(OcmCameraRecord& record);

    // Forgets every handle, the machine and the call log.
    void reset();
    std::size_t libraryHandles() const { return libraries_.size(); }
    std::size_t cameraHandles() const { return cameras_.size(); }

  private:
    OcmSimLibrary();
    void releaseCamera(OcmCameraRecord* record);

    std::mutex mutex_;
    camsim::CallLog calls_;
    std::optional<camsim::CameraMachine> machine_;
    std::set<OcmLibraryRecord*> libraries_;
    std::set<OcmCameraRecord*> cameras_;
};

// The status a parameter access outcome is reported with.
std::int32_t accessStatus(camsim::Access access);

}  // namespace ocmsim
