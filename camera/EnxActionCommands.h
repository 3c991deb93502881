#pragma once

#include <cstdint>
#include <memory>

#include "features/FeatureContainer.h"
#include "features/FeatureObserverCallback.h"
#include "features/NumberFeature.h"
#include "features/ProxyFeature.h"
#include "sim/include/enxlib.h"

class EnxCamera;

// GigE action commands: "local" keys and mask with "EnxActionCommand_Send", which sends an
// action command over the selected port of the board, and "remote" keys, mask and group index
// with "EnxActionCommand_ApplyGroupRemote", which program the connected camera's own action
// settings. Made and owned by EnxCameraConnector, which hands it the board handle at initialise
// and enables it, with the selected port and its camera, only while a camera is connected.
// Host's calling thread only; no lock.
class EnxActionCommands {
  public:
    EnxActionCommands();
    EnxActionCommands(const EnxActionCommands&) = delete;
    EnxActionCommands& operator=(const EnxActionCommands&) = delete;

    std::shared_ptr<FeatureContainer> features() const { return features_; }
    void enable();
    void disable();
    void setBoardHandle(EnxBoardHandle boardHandle) { boardHandle_ = boardHandle; }
    // A bare handle; the remote settings then go to it as it stands.
    void setCameraHandle(EnxCameraHandle cameraHandle);
    // The connected camera: its handle is the target of the remote settings for as long as the
    // camera exists; once it is released they fail instead of reaching a freed handle.
    void setCamera(const std::shared_ptr<EnxCamera>& camera);
    void setPortIndex(std::uint32_t portIndex) { portIndex_ = portIndex; }

    EnxBoardHandle boardHandle() const { return boardHandle_; }
    EnxCameraHandle cameraHandle() const { return cameraHandle_; }
    std::uint32_t portIndex() const { return portIndex_; }

    // "EnxActionCommand_Send": the three local values over the selected port.
    void send();
    // "EnxActionCommand_ApplyGroupRemote": the remote group key and mask to the camera's group
    // named by the remote group index.
    void applyGroup();

  private:
    // Runs after every host write of either remote key: sends the remote device key.
    void remoteKeyChanged();
    void writeCameraValue(const std::string& parameter, std::uint32_t value);

    std::shared_ptr<FeatureContainer> features_;
    std::shared_ptr<FeatureObserverCallback> remoteKeyObserver_;
    std::shared_ptr<NumberFeature<unsigned int>> deviceKeyRemote_;
    std::shared_ptr<NumberFeature<unsigned int>> groupKeyRemote_;
    std::shared_ptr<NumberFeature<unsigned int>> groupMaskRemote_;
    std::shared_ptr<NumberFeature<unsigned int>> groupIndexRemote_;
    std::shared_ptr<ProxyFeature> applyGroupRemote_;
    std::shared_ptr<NumberFeature<unsigned int>> deviceKeyLocal_;
    std::shared_ptr<NumberFeature<unsigned int>> groupKeyLocal_;
    std::shared_ptr<NumberFeature<unsigned int>> groupMaskLocal_;
    std::shared_ptr<ProxyFeature> send_;
    EnxBoardHandle boardHandle_ = nullptr;
    EnxCameraHandle cameraHandle_ = nullptr;
    std::uint32_t portIndex_ = 0;
    // Set with the handle by setCamera; empty for a bare handle.
    std::weak_ptr<EnxCamera> camera_;
    bool cameraTracked_ = false;
};
