/*
 * Turns each frame-grabber board found by index into video channels. Each board gets its applet
 * loaded and one camera connector chosen by board type, and each made DMA port gets an engine, a
 * configurator and a channel joining their feature tables. A failing board or applet becomes one
 * FailedVideoChannel with the exception text and is logged, and enumeration goes on. Teardown
 * stops running ports before channels and boards go, then frees the library.
 */
#include "adapter/BoardContainer.h"

#include <exception>

#include "acquisition/AcquisitionEngine.h"
#include "adapter/AdapterFeatures.h"
#include "adapter/AikVideoChannel.h"
#include "adapter/FailedVideoChannel.h"
#include "camera/EnxCameraConnector.h"
#include "camera/OcmCameraConnector.h"
#include "errors/AIKException.h"
#include "logging/LogRecord.h"
#include "logging/Logging.h"
#include "rvlib/AppletLoader.h"
#include "rvlib/AppletProcess.h"
#include "rvlib/AppletWrapper.h"
#include "rvlib/BoardWrapper.h"
#include "rvlib/DmaPort.h"
#include "rvlib/RvConfigurator.h"
#include "rvlib/RvLibrary.h"

namespace {
constexpr std::uint32_t kError = 5;

// Board type codes that get an EnxCameraConnector; this list is checked before the GenICam one.
bool isGigEBoard(std::int32_t type) {
    return type == 2897 || type == 2898 || type == 2899 || type == 3650 || type == 3652;
}

// Board type codes, as ranges and single values, that get an OcmCameraConnector.
bool isGenICamBoard(std::int32_t type) {
    return (type >= 1872 && type <= 1881) || (type >= 2624 && type <= 2629) ||
           (type >= 2641 && type <= 2650) || type == 29968 || type == 29969 || type == 30016 ||
           type == 30017 || type == 30097;
}
}  // namespace

std::shared_ptr<BoardContainer> BoardContainer::create() {
    return std::make_shared<BoardContainer>();
}

// Paired with Rv_FreeLibraries at the end of the destructor; the status it returns is not looked
// at.
BoardContainer::BoardContainer() { Rv_InitLibraries(nullptr); }

BoardContainer::~BoardContainer() {
    // No picture may reach an engine once its channel is gone: acquisitions end first. Then the
    // channels (engines, configurators, camera connectors), then the boards with their applets.
    stopAcquisitions();
    channels_.clear();
    boards_.clear();
    Rv_FreeLibraries();
}

// Walks each board's applet processes and every port slot made, skipping empty slots and stopped
// ports. A stop failure is logged and the walk goes on; a failure while logging is swallowed, as
// noexcept requires.
void BoardContainer::stopAcquisitions() noexcept {
    for (const auto& board : boards_) {
        std::shared_ptr<AppletWrapper> applet = board->applet();
        if (!applet) continue;
        for (const auto& process : applet->processes()) {
            for (std::size_t i = 0; i < process->dmaPortsMade(); ++i) {
                std::shared_ptr<DmaPort> port = process->dmaPort(static_cast<std::int32_t>(i));
                if (!port || !port->isRunning()) continue;
                try {
                    port->stop();
                } catch (const std::exception& failure) {
                    try {
                        logFailure(failure.what());
                    } catch (const std::exception&) {
                    }
                }
            }
        }
    }
}

vaxo::tools::logging::Logger* BoardContainer::logger() {
    if (logger_ == nullptr) {
        logger_ = vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.BoardContainer");
    }
    return logger_;
}

void BoardContainer::logFailure(const std::string& message) {
    VAXO_LOG_SHORT(logger(), kError, message);
}

std::shared_ptr<CameraConnector> BoardContainer::createCameraConnector(
    const std::weak_ptr<BoardWrapper>& board, const std::weak_ptr<AppletWrapper>& applet) {
    std::shared_ptr<BoardWrapper> locked = board.lock();
    if (!locked) throw AIKException("The board of this camera connector no longer exists.");
    const std::int32_t type = locked->boardType();
    std::shared_ptr<CameraConnector> connector;
    if (isGigEBoard(type)) {
        connector = EnxCameraConnector::create();
    } else if (isGenICamBoard(type)) {
        connector = OcmCameraConnector::create();
    } else {
        throw AIKException("Cam port type is not connectable.");
    }
    connector->setApplet(applet);
    connector->setBoard(board);
    return connector;
}

std::vector<std::shared_ptr<VideoChannel>> BoardContainer::enumerate() {
    std::vector<std::shared_ptr<VideoChannel>> channels;
    for (std::int32_t index = 0; index < kBoardIndices; ++index) {
        // A negative type means no board at this index, which is skipped without any channel.
        if (Rv_getBoardType(index) < 0) continue;
        // BoardWrapper::create is outside the try, so its failure leaves enumerate.
        std::shared_ptr<BoardWrapper> board = BoardWrapper::create(index);
        try {
            // Only what escapes buildBoardChannels lands here, such as a failing boardName in its
            // own handler; the board is then not kept, and one failed channel with no board stands
            // for it.
            buildBoardChannels(board, channels);
            boards_.push_back(board);
        } catch (const std::exception& failure) {
            channels.push_back(
                std::make_shared<FailedVideoChannel>(std::weak_ptr<BoardWrapper>(), failure.what(),
                                                     "Invalid Board " + std::to_string(index)));
            logFailure(failure.what());
        }
    }
    // The adapter features are added after every table is filled. The list is then kept, since the
    // registry holds channels only weakly.
    AdapterFeatures::addAdapterFeatures(channels);
    channels_ = channels;
    return channels;
}

void BoardContainer::buildBoardChannels(const std::shared_ptr<BoardWrapper>& board,
                                        std::vector<std::shared_ptr<VideoChannel>>& channels) {
    try {
        // A failure in loading, attaching or collecting ends in this function's handler: the board
        // gets one named FailedVideoChannel, and because nothing escapes, enumerate still keeps
        // the board.
        std::shared_ptr<AppletLoader> loader = AppletLoader::createAppletLoader(board);
        board->setApplet(loader->load());
        board->appletAttached();
        std::vector<std::shared_ptr<VideoChannel>> boardChannels = collectChannels(board);
        // No process, or no made port in any process, makes the board fail as a whole.
        if (boardChannels.empty()) throw AIKException("No dma channes were found");
        // Channels are added only once the whole board has succeeded, so a failure leaves none of
        // its channels in the list.
        channels.insert(channels.end(), boardChannels.begin(), boardChannels.end());
    } catch (const std::exception& failure) {
        // The board name may itself be what failed; the board then fails as a whole.
        const std::string name = board->boardName() + ": Invalid Applet ";
        channels.push_back(std::make_shared<FailedVideoChannel>(board, failure.what(), name));
        logFailure(failure.what());
    }
}

std::vector<std::shared_ptr<VideoChannel>> BoardContainer::collectChannels(
    const std::shared_ptr<BoardWrapper>& board) {
    std::vector<std::shared_ptr<VideoChannel>> channels;
    const std::string boardName = board->boardName();
    std::shared_ptr<AppletWrapper> applet = board->applet();
    // One connector per board, shared by all its channels; an unconnectable board type throws
    // before any channel is made.
    std::shared_ptr<CameraConnector> connector = createCameraConnector(board, applet);
    const std::vector<std::shared_ptr<AppletProcess>> processes =
        applet ? applet->processes() : std::vector<std::shared_ptr<AppletProcess>>{};
    for (std::size_t p = 0; p < processes.size(); ++p) {
        const std::shared_ptr<AppletProcess>& process = processes[p];
        const std::string processName = boardName + " process: " + std::to_string(p);
        // A DMA channel whose port could not be made has no channel; the others keep the name
        // of the DMA index their port was made for.
        for (std::int32_t i = 0; static_cast<std::size_t>(i) < process->dmaPortsMade(); ++i) {
            std::shared_ptr<DmaPort> port = process->dmaPort(i);
            if (!port) continue;
            const std::int32_t d = process->dmaIndexOf(i);
            auto engine = std::make_shared<AcquisitionEngine>();
            engine->setDmaPort(port);
            // The port gets a raw pointer to the engine, which lives only as long as channels hold
            // it. That is why the destructor stops the ports before clearing the channels.
            port->setObserver(engine.get());
            auto configurator = std::make_shared<RvConfigurator>();
            configurator->setDmaPort(port);
            auto channel = std::make_shared<AikVideoChannel>();
            channel->setDmaPort(port);
            channel->setAppletProcess(process);
            channel->setBoard(board);
            // With board name B, process 1 and DMA index 2, the name is "B process: 1 dma: 2".
            channel->setName(processName + " dma: " + std::to_string(d));
            channel->setConnector(connector);
            channel->setConfigurator(configurator);
            channel->setEngine(engine);
            channel->features()->addFeatures(process->features());
            channel->features()->addFeatures(configurator->features());
            channel->features()->addFeatures(port->features());
            channel->features()->addFeatures(engine->getFeatures());
            channel->features()->addFeatures(connector->features());
            channels.push_back(channel);
        }
    }
    return channels;
}
