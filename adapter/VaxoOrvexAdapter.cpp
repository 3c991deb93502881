// The fifteen exports. Each is the export frame around its own checks and work.

#include "adapter/VaxoOrvexAdapter.h"

#include <stdexcept>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/HostPixelFormat.h"
#include "adapter/ChannelRegistry.h"
#include "adapter/ExportFrame.h"
#include "adapter/HostStructures.h"
#include "adapter/VideoChannel.h"
#include "features/FeatureContainer.h"
#include "logging/LogRecord.h"
#include "platform/RecursiveMutexGuard.h"
#include "rvlib/AppletProcess.h"
#include "rvlib/BoardWrapper.h"
#include "rvlib/DmaPort.h"

namespace {
// Texts the host sees in errstr: GetFeatureName, ExecuteCommand, ReadValue and WriteValue use the
// "ptr" wording, and the other feature exports use the "pointer" one.
constexpr const char* kInvalidResult = "acqResult is an invalid Pointer";
constexpr const char* kInvalidNamePtr = "Feature name is an invalid ptr";
constexpr const char* kInvalidNamePointer = "Feature name is an invalid pointer";
// Compared with the host's hostField: a descriptor above 608 gets the feature entry points, and
// image attributes above 44 get the time stamp.
constexpr std::int32_t kDescriptorWithFeatureEntries = 608;
constexpr std::int32_t kAttributesWithTimestamp = 44;
constexpr std::uint32_t kLevelWarning = 4;

constexpr const char* kEngine = "acquisition engine";

// Example: failGone("DMA port") throws "The DMA port of this channel no longer exists.", which the
// frame reports as status 1.
[[noreturn]] void failGone(const char* what) {
    throw AIKException(std::string("The ") + what + " of this channel no longer exists.");
}

// A strong reference for the rest of the call to what a channel refers to weakly.
template <typename T>
std::shared_ptr<T> lockOrFail(const std::weak_ptr<T>& weak, const char* what) {
    // Holding the shared_ptr keeps the object alive for the rest of the export even if its owner
    // drops it meanwhile.
    std::shared_ptr<T> locked = weak.lock();
    if (!locked) failGone(what);
    return locked;
}

// The engine of a channel for the image exports, which the channel keeps for its whole life.
AcquisitionEngine& engineOf(const VideoChannel& channel) {
    // Takes no weak lock, because the channel keeps the engine for its whole life; null means the
    // channel has no engine.
    AcquisitionEngine* engine = channel.engineInUse();
    if (engine == nullptr) failGone(kEngine);
    return *engine;
}

// A channel's feature table, used under the channel's feature mutex until the end of the
// export's statement.
class LockedFeatures {
  public:
    // features_ is declared before guard_, so the table reference is taken before the mutex and a
    // missing table throws without locking; on destruction the mutex is released before the
    // reference is dropped.
    explicit LockedFeatures(VideoChannel& channel)
        : features_(lockOrFail(channel.featureContainer(), "feature table")),
          guard_(&channel.featureMutex()) {}
    FeatureContainer* operator->() const { return features_.get(); }

  private:
    std::shared_ptr<FeatureContainer> features_;
    vaxo::templates::platform::RecursiveMutexGuard guard_;
};

// The returned object is a temporary of the caller's full expression, so in
// featuresOf(channel)->read(name, value) the mutex is held for exactly that call.
LockedFeatures featuresOf(VideoChannel& channel) {
    return LockedFeatures(channel);
}

void fillDescriptor(ChannelDescriptor& descriptor, VideoChannel& channel) {
    // isValid is asked before dmaPort below, because a failed channel's dmaPort throws its error
    // instead of returning a port.
    descriptor.failed = channel.isValid() ? 0 : 1;
    descriptor.setupCommonParams = reinterpret_cast<void*>(&SetupCommonParams);
    descriptor.getImageAttributes = reinterpret_cast<void*>(&GetImageAttributes);
    descriptor.getImage = reinterpret_cast<void*>(&GetImage);
    descriptor.startAcquisition = reinterpret_cast<void*>(&StartAcquisition);
    descriptor.stopAcquisition = reinterpret_cast<void*>(&StopAcquisition);
    descriptor.executeCommand = reinterpret_cast<void*>(&ExecuteCommand);
    descriptor.readValue = reinterpret_cast<void*>(&ReadValue);
    descriptor.writeValue = reinterpret_cast<void*>(&WriteValue);
    // Descriptors with hostField 608 or less keep their own values in the feature and release
    // slots.
    if (descriptor.hostField > kDescriptorWithFeatureEntries) {
        descriptor.getFeatureName = reinterpret_cast<void*>(&GetFeatureName);
        descriptor.getFeatureType = reinterpret_cast<void*>(&GetFeatureType);
        descriptor.getValidEnum = reinterpret_cast<void*>(&GetValidEnum);
        descriptor.getFeatureAttr = reinterpret_cast<void*>(&GetFeatureAttr);
        descriptor.releaseVideoChannel = reinterpret_cast<void*>(&ReleaseVideoChannel);
    }
    if (channel.isValid()) {
        // The width and height the port reports now, which a later SetupCommonParams may change.
        std::shared_ptr<DmaPort> port = lockOrFail(channel.dmaPort(), "DMA port");
        descriptor.width = port->width();
        descriptor.height = port->height();
    } else {
        descriptor.width = 0;
        descriptor.height = 0;
    }
    ExportFrame::copyText(descriptor.name, channel.name().c_str());
    // A failed channel of a board the board set did not keep has no board text.
    std::shared_ptr<BoardWrapper> board = channel.board().lock();
    ExportFrame::copyText(descriptor.boardInformation,
                          board ? board->boardInformation().c_str() : "");
}

// Writes the host's geometry to the library and re-makes the process's rings, as one step that
// no start, stop or re-make of the process on another thread can enter. A set-up the library
// refuses leaves its geometry and the rings as they were.
void setupGeometry(VideoChannel& channel, const csAIK_CommonParams& params,
                   vaxo::tools::logging::Logger* logger) {
    std::shared_ptr<DmaPort> port = lockOrFail(channel.dmaPort(), "DMA port");
    std::shared_ptr<AppletProcess> process = lockOrFail(channel.appletProcess(), "applet process");
    // Port and process are locked before the control mutex, and the mutex is held to the end, so
    // applyCommonParams sees exactly the geometry written here.
    vaxo::templates::platform::RecursiveMutexGuard hold(&process->control());
    // The library refuses geometry while it acquires; the other ports of the process are
    // re-made too, so none of them may acquire either.
    if (process->anyRunning()) throw std::runtime_error("Cannot set RV_WIDTH");
    // Width is written first and restored if height fails. Example: width 640 becomes 800,
    // setHeight throws, width goes back to 640, and the height failure is rethrown.
    const std::uint32_t previousWidth = port->width();
    port->setWidth(params.width);
    try {
        port->setHeight(params.height);
    } catch (const std::exception&) {
        try {
            port->setWidth(previousWidth);
        } catch (const std::exception&) {
            // The ring still describes its images; the next start re-makes it to what the
            // library then has.
        }
        throw;
    }
    // Offsets are best effort: a refused offset is only logged, and the new width and height still
    // apply.
    try {
        port->setXOffset(params.xOffset);
        port->setYOffset(params.yOffset);
    } catch (const std::exception& failure) {
        if (logger != nullptr) {
            VAXO_LOG_SHORT(logger, kLevelWarning, "Cannot set image offset: " << failure.what());
        }
    }
    // Runs only when width and height were both accepted.
    process->applyCommonParams();
}

// Describes the image the host will get next: the geometry its ring was made for, not values
// written to the library behind the ring's back, so that GetImage writes exactly these bytes.
void fillAttributes(VideoChannel& channel, csAIK_ImageAttributes& attributes) {
    // The geometry comes from the engine's description, not from the port, so these values match
    // the ring that GetImage copies from.
    const DescribedImage image = engineOf(channel).describeImage();
    const ImageGeometry& geometry = image.geometry;
    attributes.width = geometry.width;
    attributes.height = geometry.height;
    attributes.width2 = geometry.width;
    attributes.pixelFormat = HostPixelFormat::code(geometry.format, image.planar);
    attributes.width3 = geometry.width;
    attributes.height3 = geometry.height;
    // Offsets that could not be read keep the host's values.
    if (geometry.offsetsKnown) {
        attributes.xOffset = geometry.xOffset;
        attributes.yOffset = geometry.yOffset;
    }
    // The second offset pair copies whatever the first pair ended as, which is the host's own
    // values when the offsets are unknown.
    attributes.xOffset2 = attributes.xOffset;
    attributes.yOffset2 = attributes.yOffset;
    // Hosts with hostField 44 or less keep their time stamp field untouched.
    if (attributes.hostField > kAttributesWithTimestamp) attributes.timestamp = image.timestamp;
}
}  // namespace

extern "C" {

int32_t GetVideoChannel(char* errstr, int32_t index, ChannelDescriptor* descriptor) {
    // runOpening makes or joins the session before the work runs, and tears down a new session
    // when the call leaves no channel open.
    return ExportFrame("GetVideoChannel", __LINE__, errstr).runOpening([&](ExportFrame& frame) {
        if (descriptor == nullptr) throw std::runtime_error("Video channel pointer is invalid");
        ChannelRegistry& registry = frame.registry();
        std::shared_ptr<VideoChannel> channel = registry.channelAt(index);
        // The handle is written to the descriptor before the channel is opened, so a failure after
        // the open can close it by that handle.
        descriptor->handle = registry.handleAt(index);
        frame.openChannel(descriptor->handle);
        // Status 1 tells the host that the channel is not open: whatever fails from here on
        // closes it again.
        try {
            // A null channel, whose owner is gone, is still opened above, so it is closed again
            // here.
            if (!channel) throw AIKException("Invalid channelID");
            fillDescriptor(*descriptor, *channel);
        } catch (...) {
            frame.closeChannel(descriptor->handle);
            throw;
        }
    });
}

int32_t SetupCommonParams(char* errstr, uint64_t handle, csAIK_CommonParams* params) {
    return ExportFrame("SetupCommonParams", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        ExportFrame::require(params, "csAIK_CommonParams is an invalid pointer");
        setupGeometry(frame.channel(), *params, frame.logger());
    });
}

int32_t ReleaseVideoChannel(char* errstr, uint64_t handle) {
    return ExportFrame("ReleaseVideoChannel", __LINE__, errstr)
        .runClosing(handle, [&](ExportFrame& frame) {
            // Fails with "Invalid channelID" before closing when the handle was not open, so
            // closeChannel only sees handles that were open when the export began.
            frame.channel();
            frame.closeChannel(handle);
        });
}

int32_t GetImage(char* errstr, uint64_t handle, void* memory, uint32_t* acqResult) {
    return ExportFrame("GetImage", __LINE__, errstr, acqResult)
        .run(handle, [&](ExportFrame& frame) {
            // acqResult is zeroed only after the check; a later failure or Pending makes the frame
            // overwrite it with 8192 or 4096.
            ExportFrame::require(acqResult, kInvalidResult);
            *acqResult = 0;
            engineOf(frame.channel()).getImage(memory);
        });
}

int32_t WaitForIntegration(char* errstr, uint64_t handle, uint32_t* acqResult) {
    return ExportFrame("WaitForIntegration", __LINE__, errstr, acqResult)
        .run(handle, [&](ExportFrame& frame) {
            ExportFrame::require(acqResult, kInvalidResult);
            *acqResult = 0;
            AcquisitionEngine& engine = engineOf(frame.channel());
            // Waiting without a running acquisition fails at once with status 1.
            if (!engine.acquisitionRunning()) throw AIKException("Acquisition is not running");
            engine.waitForIntegration();
        });
}

int32_t GetImageAttributes(char* errstr, uint64_t handle, csAIK_ImageAttributes* attributes,
                           uint32_t* acqResult) {
    return ExportFrame("GetImageAttributes", __LINE__, errstr, acqResult)
        .run(handle, [&](ExportFrame& frame) {
            ExportFrame::require(acqResult, kInvalidResult);
            *acqResult = 0;
            ExportFrame::require(attributes, "csAIK_ImageAttributes pointer is not valid");
            fillAttributes(frame.channel(), *attributes);
        });
}

int32_t StartAcquisition(char* errstr, uint64_t handle) {
    return ExportFrame("StartAcquisition", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        VideoChannel& channel = frame.channel();
        // Acts on the channel's applet process through startAll; a process that no longer exists
        // fails with the "applet process" text.
        lockOrFail(channel.appletProcess(), "applet process")->startAll();
    });
}

int32_t StopAcquisition(char* errstr, uint64_t handle) {
    return ExportFrame("StopAcquisition", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        VideoChannel& channel = frame.channel();
        lockOrFail(channel.appletProcess(), "applet process")->stopAll();
    });
}

int32_t ExecuteCommand(char* errstr, uint64_t handle, const char* name) {
    return ExportFrame("ExecuteCommand", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        ExportFrame::require(name, kInvalidNamePtr);
        featuresOf(frame.channel())->execute(name);
    });
}

int32_t ReadValue(char* errstr, uint64_t handle, const char* name, char* value) {
    return ExportFrame("ReadValue", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        ExportFrame::require(name, kInvalidNamePtr);
        featuresOf(frame.channel())->read(name, value);
    });
}

int32_t WriteValue(char* errstr, uint64_t handle, const char* name, const char* value) {
    return ExportFrame("WriteValue", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        ExportFrame::require(name, kInvalidNamePtr);
        ExportFrame::require(value, "Value ptr is invalid");
        featuresOf(frame.channel())->write(name, value);
    });
}

int32_t GetFeatureName(char* errstr, uint64_t handle, uint32_t index, char* name) {
    return ExportFrame("GetFeatureName", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        ExportFrame::require(name, "Feature name is an invalid ptr");
        // The name is copied after the statement ends, so the feature mutex is already released;
        // copyText cuts it to 255 characters.
        const std::string text = featuresOf(frame.channel())->getName(index);
        ExportFrame::copyText(name, text.c_str());
    });
}

int32_t GetFeatureType(char* errstr, uint64_t handle, const char* name, int32_t* type) {
    return ExportFrame("GetFeatureType", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        ExportFrame::require(name, kInvalidNamePointer);
        ExportFrame::require(type, "Feature type is an invalid pointer");
        *type = featuresOf(frame.channel())->getType(name);
    });
}

int32_t GetFeatureAttr(char* errstr, uint64_t handle, const char* name, uint32_t attribute,
                       char* result) {
    return ExportFrame("GetFeatureAttr", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        ExportFrame::require(name, kInvalidNamePointer);
        ExportFrame::require(result, "Invalid result pointer");
        const std::string text = featuresOf(frame.channel())->getAttr(name, attribute);
        ExportFrame::copyText(result, text.c_str());
    });
}

int32_t GetValidEnum(char* errstr, uint64_t handle, const char* name, uint32_t index, char* value) {
    return ExportFrame("GetValidEnum", __LINE__, errstr).run(handle, [&](ExportFrame& frame) {
        ExportFrame::require(name, kInvalidNamePointer);
        ExportFrame::require(value, "Value pointer is invalid");
        const std::string text =
            featuresOf(frame.channel())->getValidEnum(name, static_cast<int>(index));
        ExportFrame::copyText(value, text.c_str());
    });
}

}  // extern "C"
