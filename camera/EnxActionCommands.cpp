/*
 * Builds the action-command features, gives them to the host through one feature container, and
 * routes their writes and commands to the GigE camera library. Number features hold the keys,
 * masks and group index. Two command features run send and applyGroup through their execute
 * functions, and an observer on the two remote keys runs remoteKeyChanged. send uses the board
 * handle and port index set from outside. applyGroup and the observer reach the camera through
 * writeCameraValue, which checks the tracked camera first.
 */
#include "camera/EnxActionCommands.h"

#include <string>

#include "camera/EnxCamera.h"
#include "camera/EnxError.h"
#include "camera/EnxLibrary.h"
#include "errors/AIKException.h"

namespace {

// Makes an unsigned number feature that the host can read and write, with the given name and
// description; enable and disable decide whether it is available.
std::shared_ptr<NumberFeature<unsigned int>> makeNumber(const char* name, const char* description) {
    auto feature = std::make_shared<NumberFeature<unsigned int>>();
    feature->setName(name);
    feature->setDescription(description);
    feature->setReadable(true);
    feature->setWritable(true);
    return feature;
}

// Makes a command feature, marked readable and writable like the numbers, that runs `function`
// when the host executes it.
std::shared_ptr<ProxyFeature> makeCommand(const char* name, const char* description,
                                          ProxyFeature::ExecuteFunction function) {
    auto feature = std::make_shared<ProxyFeature>();
    feature->setName(name);
    feature->setDescription(description);
    feature->setType(AdapterFeature::kTypeCommand);
    feature->setReadable(true);
    feature->setWritable(true);
    feature->setExecuteFunction(std::move(function));
    return feature;
}

}  // namespace

EnxActionCommands::EnxActionCommands() : features_(std::make_shared<FeatureContainer>()) {
    // The observer and both command lambdas capture this, so they must not outlive the object. The
    // features get only the raw observer pointer, which stays valid because remoteKeyObserver_
    // owns the observer.
    remoteKeyObserver_ =
        std::make_shared<FeatureObserverCallback>([this](AdapterFeature*) { remoteKeyChanged(); });
    deviceKeyRemote_ = makeNumber("EnxActionCommand_DeviceKeyRemote", "Device Key of the command");
    deviceKeyRemote_->addObserver(remoteKeyObserver_.get());
    groupKeyRemote_ = makeNumber("EnxActionCommand_GroupKeyRemote", "Group Key of the command");
    groupKeyRemote_->addObserver(remoteKeyObserver_.get());
    // The group mask and the group index have no observer, so they take effect only when
    // applyGroupRemote is executed.
    groupMaskRemote_ = makeNumber("EnxActionCommand_GroupMaskRemote", "Group Mask of the command");
    groupIndexRemote_ =
        makeNumber("EnxActionCommand_GroupIndexRemote", "Group index of the command");
    applyGroupRemote_ = makeCommand("EnxActionCommand_ApplyGroupRemote",
                                    "Applies the group configuration for the remote device.",
                                    [this] { applyGroup(); });
    deviceKeyLocal_ = makeNumber("EnxActionCommand_DeviceKeyLocal", "Device Key of the command");
    groupKeyLocal_ = makeNumber("EnxActionCommand_GroupKeyLocal", "Group Key of the command");
    groupMaskLocal_ = makeNumber("EnxActionCommand_GroupMaskLocal", "Group Mask of the command");
    send_ = makeCommand("EnxActionCommand_Send", "Sends an ACTION command over selected port",
                        [this] { send(); });

    // enable and disable walk this container, so a feature left out of it would never change
    // availability.
    features_->addFeature(deviceKeyLocal_);
    features_->addFeature(groupKeyLocal_);
    features_->addFeature(groupMaskLocal_);
    features_->addFeature(send_);
    features_->addFeature(deviceKeyRemote_);
    features_->addFeature(groupKeyRemote_);
    features_->addFeature(groupMaskRemote_);
    features_->addFeature(groupIndexRemote_);
    features_->addFeature(applyGroupRemote_);
}

void EnxActionCommands::enable() {
    for (unsigned i = 0; i < features_->count(); ++i) features_->getFeature(i)->setAvailable(true);
}

void EnxActionCommands::disable() {
    for (unsigned i = 0; i < features_->count(); ++i) features_->getFeature(i)->setAvailable(false);
}

void EnxActionCommands::setCameraHandle(EnxCameraHandle cameraHandle) {
    cameraHandle_ = cameraHandle;
    // Clears any tracked camera, so writeCameraValue uses the bare handle without the existence
    // check.
    camera_.reset();
    cameraTracked_ = false;
}

void EnxActionCommands::setCamera(const std::shared_ptr<EnxCamera>& camera) {
    // A null camera leaves a null handle and turns tracking off.
    cameraHandle_ = camera ? camera->handle() : nullptr;
    camera_ = camera;
    cameraTracked_ = static_cast<bool>(camera);
}

void EnxActionCommands::send() {
    // Targets are always ENX_ACTION_ALL_TARGETS. A nonzero status becomes an AIKException through
    // throwEnxError.
    const std::int32_t status = camera::Enx_sendActionCommand(
        boardHandle_, portIndex_, ENX_ACTION_ALL_TARGETS, deviceKeyLocal_->value,
        groupKeyLocal_->value, groupMaskLocal_->value);
    if (status != 0) camera::throwEnxError(status);
}

void EnxActionCommands::applyGroup() {
    // The group index picks the parameters by suffix: index 2 writes actionGroupKey2, then
    // actionGroupMask2. If the key write throws, the mask is not written.
    const std::string group = std::to_string(groupIndexRemote_->value);
    writeCameraValue("actionGroupKey" + group, groupKeyRemote_->value);
    writeCameraValue("actionGroupMask" + group, groupMaskRemote_->value);
}

void EnxActionCommands::remoteKeyChanged() {
    writeCameraValue("actionDeviceKey", deviceKeyRemote_->value);
}

void EnxActionCommands::writeCameraValue(const std::string& parameter, std::uint32_t value) {
    // Held for the call, so the handle stays the camera's until the library returns.
    std::shared_ptr<EnxCamera> camera = camera_.lock();
    // cameraTracked_ tells a released camera, whose weak pointer is now empty, apart from a bare
    // handle, whose weak pointer was empty from the start.
    if (cameraTracked_ && !camera) throw AIKException("The connected camera no longer exists.");
    // Writes a count of one 32-bit value through the address of the by-value parameter, which
    // lives for the whole call.
    const std::int32_t status =
        camera::Enx_writeCameraValue(cameraHandle_, parameter.c_str(), &value, 1);
    if (status != 0) camera::throwEnxError(status);
}
