#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/cameras/CameraParameter.h"

namespace camsim {

// Faults a camera can be given (the "fault" texts of the boards file).
enum class CameraFault { None, CannotFetch, CannotConnect, NoInfo, NullId, NullName };
// Faults a camera port can be given.
enum class PortFault { None, DiscoveryFails, NegativeCount };

// One action command as a camera received it.
struct ActionCommand {
    std::uint32_t targets = 0;
    std::uint32_t deviceKey = 0;
    std::uint32_t groupKey = 0;
    std::uint32_t groupMask = 0;
    std::int32_t acceptedGroup = -1;  // the action group whose keys matched, -1 when none did
};

// One simulated camera on a camera port: its identity, parameters, connection and acquisition
// state, and the action commands it received. Owned by the library's machine model; the library
// serialises every access with its own lock.
class SimCamera {
  public:
    // Every camera has "DeviceModelName", "DeviceSerialNumber", the commands "AcquisitionStart"
    // and "AcquisitionStop", and the action settings "actionDeviceKey", "actionGroupKey<n>" and
    // "actionGroupMask<n>" for n below actionGroups; parameters given here replace those of the
    // same name.
    SimCamera(std::string name, std::string serialNumber, unsigned actionGroups,
              std::vector<CameraParameter> parameters);

    const std::string& name() const { return name_; }
    const std::string& serialNumber() const { return serialNumber_; }
    CameraFault fault = CameraFault::None;

    // Null when the camera has no parameter of that name.
    CameraParameter* parameter(const std::string& name);
    // Runs a command; "AcquisitionStart" and "AcquisitionStop" also start and stop acquisition
    // (Access::AccessDenied when that is not possible).
    Access execute(const std::string& command);
    // Records an action command and reports whether the camera's action settings accept it.
    void receive(ActionCommand command);

    bool fetched = false;
    bool connected = false;
    bool acquiring = false;
    std::uint32_t connectCalls = 0;
    std::uint32_t commandsExecuted = 0;
    const std::vector<ActionCommand>& actionCommands() const { return actionCommands_; }

  private:
    std::int64_t integerValue(const std::string& name);

    std::string name_;
    std::string serialNumber_;
    unsigned actionGroups_;
    std::vector<CameraParameter> parameters_;
    std::vector<ActionCommand> actionCommands_;
};

}  // namespace camsim
