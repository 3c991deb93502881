#pragma once
// The adapter library as the vision host sees it: loaded by the system's loader, its fifteen
// exports resolved by name. Nothing else of the adapter is reached.

#include <string>

#include "adapter/HostStructures.h"
#include "adapter/VaxoOrvexAdapter.h"

class AdapterLibrary {
  public:
    // Throws HostError(NoAdapter) naming the path and the loader's reason, or the missing export.
    explicit AdapterLibrary(const std::string& path);
    AdapterLibrary(const AdapterLibrary&) = delete;
    AdapterLibrary& operator=(const AdapterLibrary&) = delete;
    // The library stays loaded: the adapter keeps the frame-grabber library bound for the rest of
    // the process, as it does in the vision host.
    ~AdapterLibrary() = default;

    const std::string& path() const { return path_; }

    decltype(&::GetVideoChannel) getVideoChannel = nullptr;
    decltype(&::SetupCommonParams) setupCommonParams = nullptr;
    decltype(&::ReleaseVideoChannel) releaseVideoChannel = nullptr;
    decltype(&::GetImage) getImage = nullptr;
    decltype(&::WaitForIntegration) waitForIntegration = nullptr;
    decltype(&::GetImageAttributes) getImageAttributes = nullptr;
    decltype(&::StartAcquisition) startAcquisition = nullptr;
    decltype(&::StopAcquisition) stopAcquisition = nullptr;
    decltype(&::ExecuteCommand) executeCommand = nullptr;
    decltype(&::ReadValue) readValue = nullptr;
    decltype(&::WriteValue) writeValue = nullptr;
    decltype(&::GetFeatureName) getFeatureName = nullptr;
    decltype(&::GetFeatureType) getFeatureType = nullptr;
    decltype(&::GetFeatureAttr) getFeatureAttr = nullptr;
    decltype(&::GetValidEnum) getValidEnum = nullptr;

  private:
    template <typename Function>
    void bind(Function& target, const char* name);

    std::string path_;
    void* handle_ = nullptr;
};
