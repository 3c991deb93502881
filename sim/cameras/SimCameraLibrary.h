#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/cameras/CallLog.h"
#include "sim/cameras/CameraMachine.h"
#include "sim/cameras/CameraStatuses.h"

namespace camsim {

// The process-wide state every simulated camera library keeps: its lock, its call log, the
// cameras of the machine and the live camera handles. CameraRecord is the library's camera
// handle record (its handles are pointers to it), with the SimCamera* camera it stands for. Every
// export and control takes mutex() for its whole run; the library adds the handles that own
// cameras (boards, library handles) and its operations.
template <typename CameraRecord>
class SimCameraLibrary {
  public:
    SimCameraLibrary(const SimCameraLibrary&) = delete;
    SimCameraLibrary& operator=(const SimCameraLibrary&) = delete;

    std::mutex& mutex() { return mutex_; }
    CallLog& calls() { return calls_; }
    const CameraStatuses& statuses() const { return statuses_; }
    // The machine, read from the boards file on first use (and again by reloadMachine).
    CameraMachine& machine() {
        if (!machine_) machine_ = CameraMachine::load();
        return *machine_;
    }

    // Null for a handle that is not live.
    CameraRecord* camera(CameraRecord* handle) {
        return cameras_.count(handle) != 0 ? handle : nullptr;
    }
    // Connected camera of a live handle, or the status why not.
    std::int32_t connectedCamera(CameraRecord* handle, SimCamera*& camera) {
        CameraRecord* record = this->camera(handle);
        if (record == nullptr) return statuses_.invalidHandle;
        if (!record->camera->connected) return statuses_.notConnected;
        camera = record->camera;
        return statuses_.ok;
    }
    std::size_t cameraHandles() const { return cameras_.size(); }

  protected:
    SimCameraLibrary(std::vector<std::string> operationNames, const CameraStatuses& statuses)
        : statuses_(statuses), calls_(std::move(operationNames)) {}
    ~SimCameraLibrary() = default;

    // Reads the boards file again, as a library does when it is opened with no handle open.
    void reloadMachine() { machine_ = CameraMachine::load(); }
    // A new live camera handle.
    void addCamera(CameraRecord* record) {
        record->camera->fetched = true;
        cameras_.insert(record);
    }
    // Releases a camera handle (already taken out of its owner's records): its camera is stopped
    // and disconnected.
    void forgetCamera(CameraRecord* record) {
        record->camera->acquiring = false;
        record->camera->connected = false;
        record->camera->fetched = false;
        cameras_.erase(record);
        delete record;
    }
    // Forgets every camera handle, the machine and the call log.
    void forgetAll() {
        for (CameraRecord* record : cameras_) delete record;
        cameras_.clear();
        machine_.reset();
        calls_.reset();
    }

  private:
    const CameraStatuses statuses_;
    std::mutex mutex_;
    CallLog calls_;
    std::optional<CameraMachine> machine_;
    std::set<CameraRecord*> cameras_;
};

}  // namespace camsim
