/*
 * Base camera connector: builds the ten host features, keeps the port table, and maps the facts it
 * finds to a state that decides which features the host may use. Commands call the kind's virtual
 * initialize, detect and close, while "StartAcquisition" and "StopAcquisition" go straight to the
 * selected port. Host writes to "PortIndex" and "CameraIndex" trigger evaluateState through
 * observers; it picks a state and updateState applies it as a chain that first disables everything
 * at NotInitialized, then re-enables features step by step up to the chosen state.
 */
#include "camera/CameraConnector.h"

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "camera/CamPort.h"
#include "camera/Camera.h"
#include "camera/CameraConfigurator.h"
#include "camera/ConnectedConnection.h"
#include "camera/ConnectionStrategy.h"
#include "errors/AIKException.h"
#include "logging/LogRecord.h"
#include "logging/Logging.h"

namespace {

// Source label passed with every log record of this file.
constexpr const char* kSourceFile = "camera/CameraConnector";
// Level passed to every VAXO_LOG call in this file.
constexpr std::uint32_t kTrace = 1;

// Commands are made with no availability set; updateState switches them on and off.
std::shared_ptr<CommandFeature> makeCommand(const char* name, const char* description,
                                            CommandFeature::Function function) {
    auto feature = std::make_shared<CommandFeature>();
    feature->setName(name);
    feature->setDescription(description);
    feature->setFunction(std::move(function));
    return feature;
}

// "PortIndex": a host write of an index that is not a port of the table is refused before the
// observers run, so the selection and the state stay as they were.
class PortIndexFeature : public NumberFeature<int> {
  public:
    using IsPort = std::function<bool(int)>;
    // isPort_ is the connector's hasPort, so validity follows the port table as it stands at the
    // time of each write.
    explicit PortIndexFeature(IsPort isPort) : isPort_(std::move(isPort)) {}

  protected:
    void doWrite(const char* text) override {
        // Keeps the previous value so a refused index can be put back.
        const int before = value;
        NumberFeature<int>::doWrite(text);
        // With ports 0 and 2 in the table, writing 1 parses, but hasPort(1) is false, so the value
        // returns to its old number and the write fails.
        if (!isPort_(value)) {
            value = before;
            throw AIKException("Selected port is not available.");
        }
    }

  private:
    IsPort isPort_;
};

// Extra constructor arguments are forwarded, as PortIndexFeature needs its port check; every value
// feature is readable and only the writable flag varies.
template <typename Feature, typename... Arguments>
std::shared_ptr<Feature> makeValue(const char* name, const char* description, bool writable,
                                   Arguments&&... arguments) {
    auto feature = std::make_shared<Feature>(std::forward<Arguments>(arguments)...);
    feature->setName(name);
    feature->setDescription(description);
    feature->setReadable(true);
    feature->setWritable(writable);
    return feature;
}

}  // namespace

// Features are created and filed here, but no state is applied; availability beyond the initialise
// command waits for the first evaluateState.
CameraConnector::CameraConnector() : features_(std::make_shared<FeatureContainer>()) {
    // The commands call the virtual operations, so the kind's run.
    initializeCommand_ = makeCommand(
        "InitializeCameraConnector",
        "This function must be called prior to any other function call to the connector.",
        [this] { initialize(); });
    // Matches NotInitialized, the state state_ starts in, so the host has a way in before any
    // updateState has run.
    initializeCommand_->setAvailable(true);
    closeCommand_ = makeCommand(
        "CloseCameraConnector",
        "This function must be called after no function of the connector is needed anymore.",
        [this] { close(); });
    // Kept as members because the features receive only raw pointers; both re-evaluate the state
    // after each host write of the selection.
    portIndexObserver_ =
        std::make_shared<FeatureObserverCallback>([this](AdapterFeature*) { evaluateState(); });
    portIndex_ = makeValue<PortIndexFeature>("PortIndex", "Selects a port for further actions.",
                                             true, [this](int index) { return hasPort(index); });
    portIndex_->addObserver(portIndexObserver_.get());
    portCount_ = makeValue<NumberFeature<unsigned long long>>(
        "PortCount", "Number of the available ports.", false);
    detectCommand_ = makeCommand("Detect", "This function detects cameras.", [this] { detect(); });
    cameraCount_ = makeValue<NumberFeature<unsigned long long>>(
        "CameraCount", "Number of the detected/connected cameras on the selected port.", false);
    cameraIndexObserver_ =
        std::make_shared<FeatureObserverCallback>([this](AdapterFeature*) { evaluateState(); });
    cameraIndex_ = makeValue<NumberFeature<unsigned long long>>(
        "CameraIndex", "Selects a camera for further actions.", true);
    cameraIndex_->addObserver(cameraIndexObserver_.get());
    cameraName_ = makeValue<StringFeature>("CameraName", "Name of the selected camera.", false);
    startCommand_ =
        makeCommand("StartAcquisition", "This function starts the acquisition on the camera.",
                    [this] { startAcquisition(); });
    stopCommand_ =
        makeCommand("StopAcquisition", "This function stops the acquisition on the camera.",
                    [this] { stopAcquisition(); });

    features_->addFeature(initializeCommand_);
    features_->addFeature(closeCommand_);
    features_->addFeature(detectCommand_);
    features_->addFeature(startCommand_);
    features_->addFeature(stopCommand_);
    features_->addFeature(cameraCount_);
    features_->addFeature(cameraIndex_);
    features_->addFeature(cameraName_);
    features_->addFeature(portIndex_);
    features_->addFeature(portCount_);
}

// Clearing in the body releases ports, strategies and connected cameras while configurator and
// features still exist, since members are destroyed only after the body.
CameraConnector::~CameraConnector() { ports_.clear(); }

// Cached after the first lookup; later calls return the same pointer.
vaxo::tools::logging::Logger* CameraConnector::logger() {
    if (logger_ == nullptr) {
        logger_ = vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.CameraConnector");
    }
    return logger_;
}

// updateState uses configurator_ without a check, so a kind sets it before any state is evaluated.
void CameraConnector::setConfigurator(std::shared_ptr<CameraConfigurator> configurator) {
    configurator_ = std::move(configurator);
    features_->addFeatures(configurator_->features());
}

// Assigns the values directly rather than through a host write, so PortIndexFeature's port check
// is not applied here.
void CameraConnector::resetSelection() {
    portIndex_->value = 0;
    cameraIndex_->value = 0;
}

// A key lookup, so a negative index, or one past the count, is simply absent.
bool CameraConnector::hasPort(std::int32_t index) const { return ports_.count(index) != 0; }

std::shared_ptr<CamPort> CameraConnector::selectedPort() const {
    auto found = ports_.find(portIndex_->value);
    if (found == ports_.end()) throw AIKException("Selected port is not available.");
    return found->second;
}

std::shared_ptr<Camera> CameraConnector::selectedCamera() const {
    // A connected strategy answers only index 0; any other index throws AIKException.
    return selectedPort()->strategy()->camera(cameraIndex_->value);
}

void CameraConnector::startAcquisition() {
    // Looks the port up itself to name the index in the message; CamPort then fails if its port
    // holds no connected camera. "CameraIndex" is not consulted.
    auto found = ports_.find(portIndex_->value);
    if (found == ports_.end()) {
        throw AIKException("Cannot start aquisition: camera port index (" +
                           std::to_string(portIndex_->value) + ") is invalid");
    }
    found->second->startAcquisition();
}

void CameraConnector::stopAcquisition() {
    auto found = ports_.find(portIndex_->value);
    if (found == ports_.end()) {
        throw AIKException("Cannot stop aquisition: camera port index (" +
                           std::to_string(portIndex_->value) + ") is invalid");
    }
    found->second->stopAcquisition();
}

// Trace: initialised, ports {0, 3}, "PortIndex" 3 holding a ConnectedConnection, "CameraIndex" 0:
// a count of 2 is published, port 3 exists, the camera count is 1, 0 < 1 and the cast succeeds, so
// CameraConnected. With "CameraIndex" 1, the same port gives CameraIndexInvalid.
void CameraConnector::evaluateState() {
    if (!initialized_) {
        updateState(NotInitialized);
        return;
    }
    const std::uint64_t portCount = ports_.size();
    VAXO_LOG(logger(), kTrace, kSourceFile, "Connector State (found ports): " << portCount);
    portCount_->value = portCount;
    if (portCount == 0) {
        updateState(NoPorts);
        return;
    }
    // "PortIndex" names a port by its camera port index, which need not be below the count. A
    // selection that names no port of the table (a port that failed to come up, or went away
    // with its camera) leaves the host to pick one.
    if (!hasPort(portIndex_->value)) {
        updateState(PortsFound);
        return;
    }
    // Safe to call only after the hasPort check above, since selectedPort throws for an absent
    // port.
    std::shared_ptr<ConnectionStrategy> strategy = selectedPort()->strategy();
    const std::uint64_t cameraCount = strategy->cameraCount();
    cameraCount_->value = cameraCount;
    VAXO_LOG(logger(), kTrace, kSourceFile, "Connector State (found cameras): " << cameraCount);
    if (cameraCount == 0) {
        updateState(PortSelected);
    } else if (cameraIndex_->value >= cameraCount) {
        updateState(CameraIndexInvalid);
    } else if (std::dynamic_pointer_cast<ConnectedConnection>(strategy)) {
        updateState(CameraConnected);
    } else {
        updateState(CameraDetected);
    }
}

// Each case first applies its predecessor, so CameraConnected runs CameraSelected,
// CameraIndexInvalid, PortSelected, PortsFound, NoPorts and NotInitialized in turn; every nested
// call sets state_ on return, and the outermost assignment comes last, leaving the requested
// state. The nested calls are virtual, so a kind's override sees each step.
void CameraConnector::updateState(std::uint32_t state) {
    VAXO_LOG(logger(), kTrace, kSourceFile, "Connector update state : " << state);
    switch (state) {
        case NotInitialized:
            // Disabled at the base of every chain, so configurator features are available only
            // when a chain reaches CameraDetected or CameraConnected.
            configurator_->disable();
            initializeCommand_->setAvailable(true);
            for (AdapterFeature* feature : std::initializer_list<AdapterFeature*>{
                     closeCommand_.get(), portIndex_.get(), portCount_.get(), detectCommand_.get(),
                     cameraCount_.get(), cameraIndex_.get(), cameraName_.get(), startCommand_.get(),
                     stopCommand_.get()}) {
                feature->setAvailable(false);
            }
            break;
        // The host may close or detect again here, but not initialise again.
        case NoPorts:
            updateState(NotInitialized);
            initializeCommand_->setAvailable(false);
            closeCommand_->setAvailable(true);
            detectCommand_->setAvailable(true);
            break;
        case PortsFound:
            updateState(NoPorts);
            portIndex_->setAvailable(true);
            // Set again so a direct request for this state, not only evaluateState, publishes the
            // count.
            portCount_->value = ports_.size();
            portCount_->setAvailable(true);
            break;
        case PortSelected:
            updateState(PortsFound);
            // Throws through selectedPort if the selected port is absent, so this state needs a
            // valid "PortIndex".
            cameraCount_->value = selectedPort()->strategy()->cameraCount();
            cameraCount_->setAvailable(true);
            cameraIndex_->setAvailable(true);
            break;
        // Adds nothing: the camera list stays visible, but no per-camera features.
        case CameraIndexInvalid:
            updateState(PortSelected);
            break;
        case CameraSelected:
            updateState(CameraIndexInvalid);
            // selectedCamera throws for an index the strategy lacks, so this step relies on the
            // index check evaluateState makes before choosing any state above it.
            cameraName_->value = selectedCamera()->name();
            cameraName_->setAvailable(true);
            break;
        case CameraDetected:
        case CameraConnected: {
            updateState(CameraSelected);
            // Handed to the configurator, which keeps only a weak reference, so the port's
            // strategy stays the camera's owner.
            std::shared_ptr<Camera> camera = selectedCamera();
            startCommand_->setAvailable(true);
            stopCommand_->setAvailable(true);
            configurator_->setCamera(camera);
            configurator_->enable();
            break;
        }
        default:
            // Thrown before state_ is assigned, so the recorded state stays unchanged.
            throw std::invalid_argument("Unknown camera connector state " + std::to_string(state));
    }
    state_ = state;
}
