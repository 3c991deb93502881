// The fifteen exports. Each is the export frame around its own checks and work.

#include "adapter/VaxoOrvexAdapter.h"

#include <stdexcept>

#include "adapter/ChannelRegistry.h"
#include "adapter/ExportFrame.h"
#include "adapter/HostStructures.h"
#include "adapter/VideoChannel.h"

namespace {
constexpr const char* kInvalidResult = "acqResult is an invalid Pointer";
constexpr const char* kInvalidNamePtr = "Feature name is an invalid ptr";
constexpr const char* kInvalidNamePointer = "Feature name is an invalid pointer";
}  // namespace

extern "C" {

int32_t GetVideoChannel(char* errstr, int32_t index, ChannelDescriptor* descriptor) {
    return ExportFrame("GetVideoChannel", __LINE__, errstr).runOpening([&] {
        if (descriptor == nullptr) throw std::runtime_error("Video channel pointer is invalid");
        ChannelRegistry& registry = ChannelRegistry::instance();
        std::shared_ptr<VideoChannel> channel = registry.channelAt(index);
        descriptor->handle = registry.handleAt(index);
        registry.open(descriptor->handle);
    });
}

int32_t SetupCommonParams(char* errstr, uint64_t handle, csAIK_CommonParams* params) {
    return ExportFrame("SetupCommonParams", __LINE__, errstr).run([&] {
        ExportFrame::require(params, "csAIK_CommonParams is an invalid pointer");
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
    });
}

int32_t ReleaseVideoChannel(char* errstr, uint64_t handle) {
    return ExportFrame("ReleaseVideoChannel", __LINE__, errstr).runClosing([&] {
        ChannelRegistry& registry = ChannelRegistry::instance();
        registry.lookup(handle);
        registry.close(handle);
    });
}

int32_t GetImage(char* errstr, uint64_t handle, void* memory, uint32_t* acqResult) {
    return ExportFrame("GetImage", __LINE__, errstr, acqResult).run([&] {
        ExportFrame::require(acqResult, kInvalidResult);
        *acqResult = 0;
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
        (void)memory;
    });
}

int32_t WaitForIntegration(char* errstr, uint64_t handle, uint32_t* acqResult) {
    return ExportFrame("WaitForIntegration", __LINE__, errstr, acqResult).run([&] {
        ExportFrame::require(acqResult, kInvalidResult);
        *acqResult = 0;
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
    });
}

int32_t GetImageAttributes(char* errstr, uint64_t handle, csAIK_ImageAttributes* attributes,
                           uint32_t* acqResult) {
    return ExportFrame("GetImageAttributes", __LINE__, errstr, acqResult).run([&] {
        ExportFrame::require(acqResult, kInvalidResult);
        *acqResult = 0;
        ExportFrame::require(attributes, "csAIK_ImageAttributes pointer is not valid");
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
    });
}

int32_t StartAcquisition(char* errstr, uint64_t handle) {
    return ExportFrame("StartAcquisition", __LINE__, errstr).run([&] {
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
    });
}

int32_t StopAcquisition(char* errstr, uint64_t handle) {
    return ExportFrame("StopAcquisition", __LINE__, errstr).run([&] {
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
    });
}

int32_t ExecuteCommand(char* errstr, uint64_t handle, const char* name) {
    return ExportFrame("ExecuteCommand", __LINE__, errstr).run([&] {
        ExportFrame::require(name, kInvalidNamePtr);
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
    });
}

int32_t ReadValue(char* errstr, uint64_t handle, const char* name, char* value) {
    return ExportFrame("ReadValue", __LINE__, errstr).run([&] {
        ExportFrame::require(name, kInvalidNamePtr);
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
        (void)value;
    });
}

int32_t WriteValue(char* errstr, uint64_t handle, const char* name, const char* value) {
    return ExportFrame("WriteValue", __LINE__, errstr).run([&] {
        ExportFrame::require(name, kInvalidNamePtr);
        ExportFrame::require(value, "Value ptr is invalid");
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
    });
}

int32_t GetFeatureName(char* errstr, uint64_t handle, uint32_t index, char* name) {
    return ExportFrame("GetFeatureName", __LINE__, errstr).run([&] {
        ExportFrame::require(name, "Feature name is an invalid ptr");
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
        (void)index;
    });
}

int32_t GetFeatureType(char* errstr, uint64_t handle, const char* name, int32_t* type) {
    return ExportFrame("GetFeatureType", __LINE__, errstr).run([&] {
        ExportFrame::require(name, kInvalidNamePointer);
        ExportFrame::require(type, "Feature type is an invalid pointer");
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
    });
}

int32_t GetFeatureAttr(char* errstr, uint64_t handle, const char* name, uint32_t attribute,
                       char* result) {
    return ExportFrame("GetFeatureAttr", __LINE__, errstr).run([&] {
        ExportFrame::require(name, kInvalidNamePointer);
        ExportFrame::require(result, "Invalid result pointer");
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
        (void)attribute;
    });
}

int32_t GetValidEnum(char* errstr, uint64_t handle, const char* name, uint32_t index, char* value) {
    return ExportFrame("GetValidEnum", __LINE__, errstr).run([&] {
        ExportFrame::require(name, kInvalidNamePointer);
        ExportFrame::require(value, "Value pointer is invalid");
        std::shared_ptr<VideoChannel> channel = ExportFrame::channel(handle);
        (void)index;
    });
}

}  // extern "C"
