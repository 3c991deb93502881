/*
 * Builds the processes and DMA channels of one applet, then routes parameter calls and memory-head
 * bookkeeping to them. The constructor numbers DMA ids and camera ports consecutively across
 * processes, and process-level parameters are answered from that layout. Every other id goes to
 * the DmaChannel chosen by port. Memory heads are kept under headsMutex_ in a map keyed by the
 * client's handle, and are returned as shared pointers so a caller still using a head keeps it
 * alive after it is freed.
 */
#include "sim/rvlib5/Grabber.h"

#include <cstring>

#include "sim/include/rvlib5_sim.h"
#include "sim/rvlib5/ChannelParameters.h"
#include "sim/rvlib5/DmaChannel.h"
#include "sim/rvlib5/MemoryHead.h"
#include "sim/rvlib5/RvError.h"
#include "sim/rvlib5/SystemServices.h"

namespace rvsim {

namespace {

// Ring sizes above 1,048,576 buffers are refused before any slot is allocated.
constexpr int64_t kMaxBufferCount = 1 << 20;

bool isProcessParameter(int id) {
    return id == RV_NR_OF_DMAS || id == RV_NR_OF_CAMPORTS || id == RV_NR_OF_PROCESSES ||
           id == RV_DMA_PORT || id == RV_CAM_PORT;
}

}  // namespace

Grabber::Grabber(int boardIndex, std::string appletPath, const AppletDescription& applet,
                 uint64_t timestampFrequency, int triggerModeOverride)
    : boardIndex_(boardIndex),
      appletPath_(std::move(appletPath)),
      lacksProcessCount_(applet.lacksProcessCount),
      lacksDmaCount_(applet.lacksDmaCount) {
    // The override replaces the applet's trigger mode unless it is RVSIM_APPLET_DEFAULT; each
    // channel still receives the applet's own mode alongside the effective one.
    const int triggerMode =
        triggerModeOverride == RVSIM_APPLET_DEFAULT ? applet.triggerMode : triggerModeOverride;
    // One folder for every channel that names no images of its own, without editing a file.
    const std::string commonImages = SystemServices::environmentVariable("RVSIM_IMAGES");
    int cameraPorts = 0;
    for (const auto& description : applet.processes) {
        Process process;
        process.cameraPorts = description.cameraPorts;
        process.firstCameraPort = cameraPorts;
        process.dmaCount = static_cast<int>(description.dmas.size());
        // Layout example: two DMAs and two camera ports in process 0, then none and one in process
        // 1, give firstDma 0 and 2 and firstCameraPort 0 and 2.
        process.firstDma = static_cast<int>(channels_.size());
        // Taken by value, so a channel without images can receive the RVSIM_IMAGES folder without
        // altering the applet description.
        for (DmaDescription dma : description.dmas) {
            if (dma.images.empty()) dma.images = commonImages;
            channels_.push_back(std::make_unique<DmaChannel>(
                boardIndex, static_cast<int>(channels_.size()), dma, applet.frameRate,
                applet.triggerMode, triggerMode, timestampFrequency));
        }
        cameraPorts += description.cameraPorts;
        processes_.push_back(process);
    }
}

// Shutting down every channel stops the acquisitions before the channels and heads they use are
// destroyed.
Grabber::~Grabber() { stopAll(); }

const Grabber::Process& Grabber::process(unsigned int index) const {
    if (index >= processes_.size()) throw RvError(RV_ERR_INVALID_PARAMETER);
    return processes_[index];
}

DmaChannel& Grabber::channel(unsigned int dma) {
    if (dma >= channels_.size()) throw RvError(RV_ERR_INVALID_PARAMETER);
    return *channels_[dma];
}

int32_t Grabber::processParameter(int id, int32_t in, unsigned int port) const {
    switch (id) {
        case RV_NR_OF_PROCESSES:
            if (lacksProcessCount_) throw RvError(RV_ERR_PARAMETER_NOT_IN_APPLET);
            return static_cast<int32_t>(processes_.size());
        case RV_NR_OF_DMAS:
            if (lacksDmaCount_) throw RvError(RV_ERR_PARAMETER_NOT_IN_APPLET);
            return process(port).dmaCount;
        case RV_NR_OF_CAMPORTS:
            return process(port).cameraPorts;
        // Maps a DMA index local to the process to the board-wide DMA id; with the layout above,
        // process 0 with in 1 answers 1, and in must be below dmaCount.
        case RV_DMA_PORT: {
            const Process& owner = process(port);
            if (in < 0 || in >= owner.dmaCount) throw RvError(RV_ERR_INVALID_PARAMETER);
            return owner.firstDma + in;
        }
        // Only RV_CAM_PORT arrives here, because both getters send an id here only after
        // isProcessParameter accepts it.
        default: {  // RV_CAM_PORT
            const Process& owner = process(port);
            if (in < 0 || in >= owner.cameraPorts) throw RvError(RV_ERR_INVALID_PARAMETER);
            return owner.firstCameraPort + in;
        }
    }
}

void Grabber::getParameter(int id, void* value, unsigned int port) {
    if (value == nullptr) throw RvError(RV_ERR_INVALID_PARAMETER);
    if (isProcessParameter(id)) {
        // value is both input and output: the index is read from it and then replaced by the
        // answer; memcpy makes no alignment assumption about the caller's pointer.
        int32_t in;
        std::memcpy(&in, value, sizeof in);
        const int32_t out = processParameter(id, in, port);
        std::memcpy(value, &out, sizeof out);
        return;
    }
    channel(port).read32(id, value);
}

void Grabber::setParameter(int id, const void* value, unsigned int dma) {
    // Process parameters can only be read.
    if (value == nullptr || isProcessParameter(id)) throw RvError(RV_ERR_INVALID_PARAMETER);
    channel(dma).write32(id, value);
}

void Grabber::getParameterWithType(int id, void* value, unsigned int port, int type) {
    if (value == nullptr) throw RvError(RV_ERR_INVALID_PARAMETER);
    if (isProcessParameter(id)) {
        // Process parameters are 32-bit integers, so only the integer types are accepted before
        // taking the untyped path.
        if (type != RV_PARAM_INT && type != RV_PARAM_UINT) throw RvError(RV_ERR_INVALID_PARAMETER);
        getParameter(id, value, port);
        return;
    }
    channel(port).readTyped(id, value, type);
}

void Grabber::setParameterWithType(int id, const void* value, unsigned int dma, int type) {
    if (value == nullptr || isProcessParameter(id)) throw RvError(RV_ERR_INVALID_PARAMETER);
    channel(dma).writeTyped(id, value, type);
}

void Grabber::applyValues(const std::vector<ConfigurationFile::Value>& values) {
    // Values are written one at a time; if a later name is unknown or a write throws, the earlier
    // ones stay applied.
    for (const auto& value : values) {
        const ChannelParameters::Definition* definition = ChannelParameters::find(value.name);
        if (definition == nullptr) throw RvError(RV_ERR_INVALID_PARAMETER);
        channel(value.dma).writeText(definition->id, value.text);
    }
}

RvMemHead* Grabber::allocateHead(std::size_t totalSize, int64_t bufferCount) {
    if (bufferCount < 0) throw RvError(RV_ERR_INVALID_PARAMETER);
    if (bufferCount > kMaxBufferCount) throw RvError(RV_ERR_NOT_ENOUGH_MEMORY);
    auto head = std::make_shared<MemoryHead>(totalSize, static_cast<std::size_t>(bufferCount));
    // The head's own address serves as both the client's handle and the map key, so the handle
    // finds the head until it is freed.
    RvMemHead* handle = reinterpret_cast<RvMemHead*>(head.get());
    std::lock_guard<std::mutex> lock(headsMutex_);
    heads_.emplace(handle, std::move(head));
    return handle;
}

std::shared_ptr<MemoryHead> Grabber::head(RvMemHead* handle) {
    std::lock_guard<std::mutex> lock(headsMutex_);
    const auto found = heads_.find(handle);
    if (found == heads_.end()) throw RvError(RV_ERR_INVALID_MEMORY);
    return found->second;
}

// Returns an error code instead of throwing; a head still used by an acquisition stays registered.
int Grabber::freeHead(RvMemHead* handle) {
    std::lock_guard<std::mutex> lock(headsMutex_);
    const auto found = heads_.find(handle);
    if (found == heads_.end()) return RV_ERR_INVALID_MEMORY;
    if (found->second->inUse()) return RV_ERR_ACQUISITION_RUNNING;
    heads_.erase(found);
    return RV_OK;
}

std::size_t Grabber::headCount() {
    std::lock_guard<std::mutex> lock(headsMutex_);
    return heads_.size();
}

void Grabber::stopAll() {
    for (auto& channel : channels_) channel->shutdown();
}

bool Grabber::isAcquisitionThread() const {
    for (const auto& channel : channels_) {
        if (channel->isAcquisitionThread()) return true;
    }
    return false;
}

}  // namespace rvsim
