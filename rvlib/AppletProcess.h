#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "features/FeatureContainer.h"
#include "sim/include/rvlib5.h"

class DmaPort;

// One independent image path of a loaded applet: its camera ports and DMA channels, with one
// DmaPort per DMA channel made at init(). Owned by its AppletWrapper; channels and camera
// connectors hold it weakly. Runs on the host's calling threads only and takes no lock.
class AppletProcess {
  public:
    static std::shared_ptr<AppletProcess> create(std::uint32_t processIndex, RvGrabber* handle);
    // The handle stays the applet's; the process only uses it.
    AppletProcess(std::uint32_t processIndex, RvGrabber* handle);
    virtual ~AppletProcess();
    AppletProcess(const AppletProcess&) = delete;
    AppletProcess& operator=(const AppletProcess&) = delete;

    // Makes one DmaPort per DMA channel the library reports; a channel whose id or port cannot
    // be made is left out. Fails when the number of channels cannot be read.
    void init();

    std::uint32_t processIndex() const { return processIndex_; }
    RvGrabber* handle() const { return handle_; }
    const std::string& name() const { return name_; }

    // Number of DMA channels of the process; for process 0 of an applet without that parameter,
    // asked from the applet library's "Info" export.
    std::int32_t dmaPortCount() const;
    // The library's DMA id of the process's i-th DMA channel.
    std::int32_t dmaId(std::int32_t i) const;
    std::int32_t camPortCount() const;
    // The camera port index of the process's i-th camera port.
    std::int32_t camIndex(std::int32_t i) const;
    // The i-th DMA port made by init(), or empty when there is none.
    std::shared_ptr<DmaPort> dmaPort(std::int32_t i) const;
    std::size_t dmaPortsMade() const { return dmaPorts_.size(); }
    std::shared_ptr<FeatureContainer> features() const { return features_; }

    // Starts every DMA port in order; fails with "No dma created!" when the process has none.
    virtual void startAll();
    // Stops every DMA port, also those after one that fails; the first failure is rethrown.
    virtual void stopAll();
    virtual std::shared_ptr<DmaPort> createDmaPort(std::int32_t dmaId);
    // Re-makes the buffers of every DMA port for its current geometry.
    void applyCommonParams();

  private:
    std::string name_;
    std::uint32_t processIndex_;
    RvGrabber* handle_;
    std::vector<std::shared_ptr<DmaPort>> dmaPorts_;
    std::shared_ptr<FeatureContainer> features_;
};
