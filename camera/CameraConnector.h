#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "features/CommandFeature.h"
#include "features/FeatureContainer.h"
#include "features/FeatureObserverCallback.h"
#include "features/NumberFeature.h"
#include "features/StringFeature.h"

namespace vaxo::tools::logging {
class Logger;
}

class AppletWrapper;
class BoardWrapper;
class CamPort;
class CameraConfigurator;

// Finds, selects and connects the cameras on one board's camera ports, through host features.
// One connector per board: every video channel of the board shares it and carries its features.
// The kind (GigE, GenICam) fills in initialise, detect and close; this base holds the features,
// the port table and the state machine that decides which features are available.
//
// No lock anywhere in the connector, its ports, strategies or cameras: it relies on the host
// calling the features of a board's channels from one thread at a time.
class CameraConnector {
  public:
    // Connector states, from the facts evaluateState finds. Applying one first applies the state
    // it builds on, so every change of selection starts from NotInitialized.
    enum State : std::uint32_t {
        NoPorts = 0,
        NotInitialized = 1,
        PortSelected = 2,
        PortsFound = 3,
        CameraSelected = 4,
        CameraIndexInvalid = 5,
        CameraDetected = 6,
        CameraConnected = 7,
    };

    // Clears the port table, which disconnects connected cameras.
    virtual ~CameraConnector();
    CameraConnector(const CameraConnector&) = delete;
    CameraConnector& operator=(const CameraConnector&) = delete;

    // The "vaxo.Orvex.CameraConnector" logger, fetched on first use.
    virtual vaxo::tools::logging::Logger* logger();
    // Behind "Detect", "InitializeCameraConnector" and "CloseCameraConnector".
    virtual void detect() = 0;
    virtual void initialize() = 0;
    virtual void close() = 0;
    // Applies state `state` after the state it builds on; a kind may extend each step.
    virtual void updateState(std::uint32_t state);

    // The connector's ten features, then the configurator's and the kind's.
    std::shared_ptr<FeatureContainer> features() const { return features_; }
    void setApplet(std::weak_ptr<AppletWrapper> applet) { applet_ = std::move(applet); }
    void setBoard(std::weak_ptr<BoardWrapper> board) { board_ = std::move(board); }
    // Whether a port is filed under camera port index `index`.
    bool hasPort(std::int32_t index) const;
    // The port filed under "PortIndex"; AIKException "Selected port is not available." if none.
    std::shared_ptr<CamPort> selectedPort() const;
    // Chooses the state from initialisation, ports, selection and cameras, and applies it. A
    // "PortIndex" that names no port of the table gives PortsFound, never a failure.
    void evaluateState();

    std::uint32_t state() const { return state_; }
    bool isInitialized() const { return initialized_; }
    std::shared_ptr<CameraConfigurator> configurator() const { return configurator_; }

  protected:
    CameraConnector();

    // The kind's constructor makes its configurator here; its features follow the connector's.
    void setConfigurator(std::shared_ptr<CameraConfigurator> configurator);
    // Initialise resets the selection to port 0, camera 0.
    void resetSelection();
    void setInitialized(bool initialized) { initialized_ = initialized; }

    std::weak_ptr<AppletWrapper> applet_;
    std::weak_ptr<BoardWrapper> board_;
    // Keyed by camera port index, which "PortIndex" selects whatever the number of ports; owned
    // here, so clearing it releases ports and cameras.
    std::unordered_map<std::int32_t, std::shared_ptr<CamPort>> ports_;
    std::shared_ptr<NumberFeature<int>> portIndex_;
    std::shared_ptr<NumberFeature<unsigned long long>> portCount_;

  private:
    // "StartAcquisition" and "StopAcquisition": the camera on the port named by "PortIndex".
    void startAcquisition();
    void stopAcquisition();
    // The camera selected by "CameraIndex" on the selected port.
    std::shared_ptr<class Camera> selectedCamera() const;

    vaxo::tools::logging::Logger* logger_ = nullptr;
    std::shared_ptr<CommandFeature> initializeCommand_;
    std::shared_ptr<CommandFeature> closeCommand_;
    std::shared_ptr<FeatureObserverCallback> portIndexObserver_;
    std::shared_ptr<CommandFeature> detectCommand_;
    std::shared_ptr<NumberFeature<unsigned long long>> cameraCount_;
    std::shared_ptr<FeatureObserverCallback> cameraIndexObserver_;
    std::shared_ptr<NumberFeature<unsigned long long>> cameraIndex_;
    std::shared_ptr<StringFeature> cameraName_;
    std::shared_ptr<CommandFeature> startCommand_;
    std::shared_ptr<CommandFeature> stopCommand_;
    std::shared_ptr<FeatureContainer> features_;
    std::shared_ptr<CameraConfigurator> configurator_;
    bool initialized_ = false;
    std::uint32_t state_ = NotInitialized;
};
