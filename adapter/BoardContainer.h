#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AppletWrapper;
class BoardWrapper;
class CameraConnector;
class VideoChannel;

namespace vaxo::tools::logging {
class Logger;
}

// The boards of the machine and the video channels made of them: every DMA channel of every
// applet process of every usable board becomes one working channel; a board or applet that
// cannot be used becomes one failed channel carrying the reason. Owned by the channel registry;
// owns the boards (and through them applets, processes and DMA ports) and the channels. Runs on
// the host thread that opens the first channel; no lock.
class BoardContainer {
  public:
    // Highest board index probed is kBoardIndices - 1.
    static constexpr std::int32_t kBoardIndices = 8;

    static std::shared_ptr<BoardContainer> create();
    // Initialises the frame-grabber library (status ignored); destruction frees it again after
    // the boards.
    BoardContainer();
    virtual ~BoardContainer();
    BoardContainer(const BoardContainer&) = delete;
    BoardContainer& operator=(const BoardContainer&) = delete;

    // Probes board indices 0 to 7 and makes the channel list: boards by index, within a board
    // the processes in order, within a process the DMA channels by number. The list is also kept
    // here, since the registry refers to the channels only weakly.
    std::vector<std::shared_ptr<VideoChannel>> enumerate();

    // The camera connector kind for the board's type code: GigE first, then GenICam; any other
    // type is "Cam port type is not connectable.".
    static std::shared_ptr<CameraConnector> createCameraConnector(
        const std::weak_ptr<BoardWrapper>& board, const std::weak_ptr<AppletWrapper>& applet);

    virtual vaxo::tools::logging::Logger* logger();

  private:
    void buildBoardChannels(const std::shared_ptr<BoardWrapper>& board,
                            std::vector<std::shared_ptr<VideoChannel>>& channels);
    std::vector<std::shared_ptr<VideoChannel>> collectChannels(
        const std::shared_ptr<BoardWrapper>& board);
    void logFailure(const std::string& message);
    // Stops every running DMA port of every board; failures are logged.
    void stopAcquisitions() noexcept;

    vaxo::tools::logging::Logger* logger_ = nullptr;
    std::vector<std::shared_ptr<BoardWrapper>> boards_;
    std::vector<std::shared_ptr<VideoChannel>> channels_;
};
