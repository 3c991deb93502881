#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/FeatureContainer.h"

class AppletWrapper;

// One frame grabber board: its index in the frame-grabber library, what the library reports
// about it, and the applet loaded onto it. Owned by the board set; applet loaders, camera
// connectors and channels hold it weakly. Runs on the host's calling threads only.
class BoardWrapper {
  public:
    static std::shared_ptr<BoardWrapper> create(std::int32_t boardIndex);
    explicit BoardWrapper(std::int32_t boardIndex);
    // Drops the applet (freeing its grabber) before the features.
    virtual ~BoardWrapper();
    BoardWrapper(const BoardWrapper&) = delete;
    BoardWrapper& operator=(const BoardWrapper&) = delete;

    // Called by the board set once the applet is attached; a board kind may prepare itself here.
    virtual void appletAttached();

    std::int32_t boardIndex() const { return boardIndex_; }
    void setBoardIndex(std::int32_t boardIndex) { boardIndex_ = boardIndex; }
    // The library's type code of the board; fails with "Cannot detect board type" when the
    // library reports no board (-1), any other value is the code.
    std::int32_t boardType() const;
    std::string boardName() const;
    // The library's description of the board; empty when it cannot be read.
    std::string boardInformation() const;

    std::shared_ptr<AppletWrapper> applet() const { return applet_; }
    void setApplet(std::shared_ptr<AppletWrapper> applet) { applet_ = std::move(applet); }
    std::shared_ptr<FeatureContainer> features() const { return features_; }

  private:
    std::shared_ptr<FeatureContainer> features_;
    std::shared_ptr<AppletWrapper> applet_;
    std::int32_t boardIndex_;
};
