#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/AppletDescription.h"
#include "sim/rvlib5/ConfigurationFile.h"
#include "sim/rvlib5/LiveCounts.h"

namespace rvsim {

class DmaChannel;
class MemoryHead;

// One applet loaded on one board (the RvGrabber handle): the applet's processes, one DmaChannel
// per DMA channel (DMA ids numbered across the processes in order, likewise camera ports), and
// the memory heads allocated on it. Owned by the SimLibrary registry; calls in progress hold it
// by shared pointer. The channel list is fixed at construction; heads_ is guarded by headsMutex_.
class Grabber {
  public:
    Grabber(int boardIndex, std::string appletPath, const AppletDescription& applet,
            uint64_t timestampFrequency, int triggerModeOverride);
    ~Grabber();
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    RvGrabber* handle() { return reinterpret_cast<RvGrabber*>(this); }
    int boardIndex() const { return boardIndex_; }
    const std::string& appletPath() const { return appletPath_; }
    std::atomic<int>& lastError() { return lastError_; }

    // Parameter operations, dispatched to the process level (3050 to 3090, port = process
    // index) or to the DMA channel given as port. Throw RvError.
    void getParameter(int id, void* value, unsigned int port);
    void setParameter(int id, const void* value, unsigned int dma);
    void getParameterWithType(int id, void* value, unsigned int port, int type);
    void setParameterWithType(int id, const void* value, unsigned int dma, int type);
    void applyValues(const std::vector<ConfigurationFile::Value>& values);

    // The channel with this DMA id; throws RvError(RV_ERR_INVALID_PARAMETER).
    DmaChannel& channel(unsigned int dma);

    RvMemHead* allocateHead(std::size_t totalSize, int64_t bufferCount);
    // The head behind a handle of this grabber; throws RvError(RV_ERR_INVALID_MEMORY).
    std::shared_ptr<MemoryHead> head(RvMemHead* handle);
    int freeHead(RvMemHead* handle);
    // Memory heads allocated on this grabber and not yet freed.
    std::size_t headCount();

    // Stops every acquisition (joining its thread).
    void stopAll();
    // Whether the calling thread is the acquisition thread of one of this grabber's channels.
    bool isAcquisitionThread() const;

  private:
    struct Process {
        int cameraPorts = 0;
        int firstCameraPort = 0;
        int dmaCount = 0;
        int firstDma = 0;
    };

    const Process& process(unsigned int index) const;
    int32_t processParameter(int id, int32_t in, unsigned int port) const;

    const int boardIndex_;
    const std::string appletPath_;
    const bool lacksProcessCount_;
    const bool lacksDmaCount_;
    std::vector<Process> processes_;
    std::vector<std::unique_ptr<DmaChannel>> channels_;
    std::atomic<int> lastError_{0};

    std::mutex headsMutex_;
    std::map<RvMemHead*, std::shared_ptr<MemoryHead>> heads_;

    const LiveCounts::Token live_{LiveCounts::Kind::Grabber};
};

}  // namespace rvsim
