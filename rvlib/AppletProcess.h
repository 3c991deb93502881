#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "features/FeatureContainer.h"
#include "platform/RecursiveMutex.h"
#include "sim/include/rvlib5.h"

class DmaPort;

// One independent image path of a loaded applet: its camera ports and DMA channels, with one
// DmaPort per DMA channel made at init(). Owned by its AppletWrapper; channels and camera
// connectors hold it weakly. Runs on the host's calling threads; everything that starts, stops
// or re-makes a port holds the process's control lock, which every port of it shares, so that
// one host thread per channel cannot interleave those steps.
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
    // The DMA index (0 .. dmaPortCount() - 1) the i-th port made was made for: a channel whose
    // port could not be made leaves a gap.
    std::int32_t dmaIndexOf(std::int32_t i) const;
    // The lock that orders starts, stops and re-makes of this process's ports.
    vaxo::templates::platform::RecursiveMutex& control() const { return *control_; }
    // Whether any port of the process acquires.
    bool anyRunning() const;
    std::shared_ptr<FeatureContainer> features() const { return features_; }

    // Starts every DMA port in order; fails with "No dma created!" when the process has none.
    // All or nothing: a port without buffers fails the start before any port starts, and a
    // port that fails to start stops again the ports this call started.
    virtual void startAll();
    // Stops every running DMA port, also those after one that fails; the first failure is
    // rethrown. A process already stopped stays so without a failure.
    virtual void stopAll();
    virtual std::shared_ptr<DmaPort> createDmaPort(std::int32_t dmaId);
    // Re-makes the buffers of every DMA port for its current geometry.
    void applyCommonParams();

  private:
    std::string name_;
    std::uint32_t processIndex_;
    RvGrabber* handle_;
    std::vector<std::shared_ptr<DmaPort>> dmaPorts_;
    std::vector<std::int32_t> dmaIndices_;  // per port made: the DMA index it was made for
    std::shared_ptr<FeatureContainer> features_;
    std::shared_ptr<vaxo::templates::platform::RecursiveMutex> control_;
};
