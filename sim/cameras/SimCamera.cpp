/*
 * Builds a simulated camera's parameter list, runs its commands and matches received action
 * commands against its action settings. The constructor puts the given parameters first and
 * appends the standard ones after them. execute ties the two acquisition commands to the acquiring
 * flag. receive reads the action keys back through the same name lookup as any other parameter, so
 * a test that writes them changes which commands are accepted.
 */
#include "sim/cameras/SimCamera.h"

#include <limits>

namespace camsim {

SimCamera::SimCamera(std::string name, std::string serialNumber, unsigned actionGroups,
                     std::vector<CameraParameter> parameters)
    : name_(std::move(name)), serialNumber_(std::move(serialNumber)), actionGroups_(actionGroups) {
    // Keys and masks span 0 to UINT32_MAX, the range of the uint32 ActionCommand fields they are
    // compared with in receive.
    constexpr std::int64_t kMaxKey = std::numeric_limits<std::uint32_t>::max();
    std::vector<CameraParameter> standard;
    auto model = CameraParameter::string("DeviceModelName", name_, name_.size());
    model.setWritable(false);
    standard.push_back(model);
    auto serial =
        CameraParameter::string("DeviceSerialNumber", serialNumber_, serialNumber_.size());
    serial.setWritable(false);
    standard.push_back(serial);
    standard.push_back(CameraParameter::command("AcquisitionStart"));
    standard.push_back(CameraParameter::command("AcquisitionStop"));
    standard.push_back(CameraParameter::integer("actionDeviceKey", 0, 0, kMaxKey));
    for (unsigned group = 0; group < actionGroups_; ++group) {
        const std::string index = std::to_string(group);
        standard.push_back(CameraParameter::integer("actionGroupKey" + index, 0, 0, kMaxKey));
        standard.push_back(CameraParameter::integer("actionGroupMask" + index, 0, 0, kMaxKey));
    }
    parameters_ = std::move(parameters);
    for (auto& parameter : standard) {
        // A standard parameter is appended only when no given parameter has its name, so a given
        // one takes its place and keeps its own position.
        if (this->parameter(parameter.name()) == nullptr) parameters_.push_back(parameter);
    }
}

CameraParameter* SimCamera::parameter(const std::string& name) {
    for (auto& parameter : parameters_) {
        if (parameter.name() == name) return &parameter;
    }
    return nullptr;
}

Access SimCamera::execute(const std::string& command) {
    CameraParameter* parameter = this->parameter(command);
    if (parameter == nullptr) return Access::UnknownParameter;
    if (parameter->kind() != CameraParameter::Kind::Command) return Access::WrongType;
    if (command == "AcquisitionStart" || command == "AcquisitionStop") {
        const bool start = command == "AcquisitionStart";
        // Starting a camera that is already acquiring, or stopping a stopped one, is refused and
        // counts as no executed command.
        if (acquiring == start) return Access::AccessDenied;
        acquiring = start;
    }
    const Access access = parameter->execute();
    if (access == Access::Ok) ++commandsExecuted;
    return access;
}

std::int64_t SimCamera::integerValue(const std::string& name) {
    // Stays -1 when the camera has no parameter of that name; since the uint32 command fields
    // widen to int64 when compared, -1 never matches them.
    std::int64_t value = -1;
    CameraParameter* parameter = this->parameter(name);
    if (parameter != nullptr) parameter->getInteger(value);
    return value;
}

void SimCamera::receive(ActionCommand command) {
    command.acceptedGroup = -1;
    if (command.deviceKey == integerValue("actionDeviceKey")) {
        for (unsigned group = 0; group < actionGroups_; ++group) {
            const std::string index = std::to_string(group);
            const std::int64_t mask = integerValue("actionGroupMask" + index);
            // A group accepts the command when its key equals the command's group key and its mask
            // is positive and shares a bit with the command's mask. For example, mask 6 with
            // command mask 4 matches, but command mask 1 does not. The lowest matching group wins.
            if (command.groupKey == integerValue("actionGroupKey" + index) && mask > 0 &&
                (static_cast<std::uint32_t>(mask) & command.groupMask) != 0) {
                command.acceptedGroup = static_cast<std::int32_t>(group);
                break;
            }
        }
    }
    // Every command is recorded, whether accepted or not, so EnxSim_getActionCommand indexes all
    // commands in the order they arrived.
    actionCommands_.push_back(command);
}

}  // namespace camsim
