#pragma once

#include <memory>
#include <string>

#include "adapter/VideoChannel.h"

class CameraConnector;
class RvConfigurator;

// A working channel: one DMA port of an applet process with its acquisition engine, its
// frame-grabber parameter configurator, the board's camera connector and the feature table that
// joins their features. Assembled by the board set, which owns it; never changed afterwards.
// The engine, configurator and connector are held strongly, the port, process and board weakly.
class AikVideoChannel final : public VideoChannel {
  public:
    AikVideoChannel();
    ~AikVideoChannel();
    AikVideoChannel(const AikVideoChannel&) = delete;
    AikVideoChannel& operator=(const AikVideoChannel&) = delete;

    std::weak_ptr<DmaPort> dmaPort() override { return dma_; }
    std::weak_ptr<AppletProcess> appletProcess() override { return process_; }
    std::weak_ptr<BoardWrapper> board() override { return board_; }
    std::weak_ptr<AcquisitionEngine> acquisitionEngine() override { return engine_; }
    std::string name() override { return name_; }
    bool isValid() override { return true; }
    std::weak_ptr<FeatureContainer> featureContainer() override { return features_; }

    void setEngine(std::shared_ptr<AcquisitionEngine> engine) {
        engine_ = std::move(engine);
        setEngineInUse(engine_.get());
    }
    void setDmaPort(std::weak_ptr<DmaPort> dma) { dma_ = std::move(dma); }
    void setAppletProcess(std::weak_ptr<AppletProcess> process) { process_ = std::move(process); }
    void setBoard(std::weak_ptr<BoardWrapper> board) { board_ = std::move(board); }
    void setConnector(std::shared_ptr<CameraConnector> connector) {
        connector_ = std::move(connector);
    }
    void setConfigurator(std::shared_ptr<RvConfigurator> configurator) {
        configurator_ = std::move(configurator);
    }
    void setName(std::string name) { name_ = std::move(name); }
    // The channel's own table, which the board set fills.
    const std::shared_ptr<FeatureContainer>& features() const { return features_; }

  private:
    // Destroyed in reverse order: name first, features last.
    std::shared_ptr<FeatureContainer> features_;
    std::shared_ptr<AcquisitionEngine> engine_;
    std::weak_ptr<DmaPort> dma_;
    std::weak_ptr<AppletProcess> process_;
    std::weak_ptr<BoardWrapper> board_;
    std::shared_ptr<CameraConnector> connector_;
    std::shared_ptr<RvConfigurator> configurator_;
    std::string name_;
};
