#pragma once

#include <memory>
#include <string>

#include "platform/RecursiveMutex.h"

class DmaPort;
class AppletProcess;
class BoardWrapper;
class AcquisitionEngine;
class FeatureContainer;

// What the host opens and drives: one DMA port of one applet process on one board. Every
// reference is handed out weakly; callers lock it for the duration of their use.
class VideoChannel {
  public:
    virtual std::weak_ptr<DmaPort> dmaPort() = 0;
    virtual std::weak_ptr<AppletProcess> appletProcess() = 0;
    virtual std::weak_ptr<BoardWrapper> board() = 0;
    virtual std::weak_ptr<AcquisitionEngine> acquisitionEngine() = 0;
    virtual std::string name() = 0;
    virtual bool isValid() = 0;
    virtual std::weak_ptr<FeatureContainer> featureContainer() = 0;

    // Held by the feature exports for their whole call: host threads may use the features of
    // one channel side by side, and features have no lock of their own.
    vaxo::templates::platform::RecursiveMutex& featureMutex() { return featureMutex_; }

    // The engine acquisitionEngine() refers to, for the image exports on every frame without
    // locking a weak pointer: the channel holds it for its whole life. Null without one.
    AcquisitionEngine* engineInUse() const { return engineInUse_; }

  protected:
    ~VideoChannel() = default;
    // Set once, while the channel is assembled, by a channel that owns its engine.
    void setEngineInUse(AcquisitionEngine* engine) { engineInUse_ = engine; }

  private:
    vaxo::templates::platform::RecursiveMutex featureMutex_;
    AcquisitionEngine* engineInUse_ = nullptr;
};
