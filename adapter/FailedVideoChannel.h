#pragma once

#include <memory>
#include <string>

#include "adapter/VideoChannel.h"

// The one channel of a board or applet that cannot be used: it carries the reason, and every
// operation that needs a DMA port, process, engine or features fails with it, so the host sees
// the board and its error. Owned by the board set; the board is held weakly (and is empty when
// the board set did not keep it).
class FailedVideoChannel final : public VideoChannel {
  public:
    FailedVideoChannel(std::weak_ptr<BoardWrapper> board, std::string errorText, std::string name);

    std::weak_ptr<DmaPort> dmaPort() override;
    std::weak_ptr<AppletProcess> appletProcess() override;
    std::weak_ptr<BoardWrapper> board() override { return board_; }
    std::weak_ptr<AcquisitionEngine> acquisitionEngine() override;
    std::string name() override { return name_; }
    bool isValid() override { return false; }
    std::weak_ptr<FeatureContainer> featureContainer() override;

    const std::string& errorText() const { return errorText_; }

  private:
    [[noreturn]] void fail() const;

    std::weak_ptr<BoardWrapper> board_;
    std::string errorText_;
    std::string name_;
};
