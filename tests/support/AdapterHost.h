#pragma once
// A small host: loads the adapter library with dlopen and resolves its fifteen exports by name,
// exactly as the machine-vision host does.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "adapter/HostStructures.h"
#include "adapter/VaxoOrvexAdapter.h"

namespace vaxo::test {

class AdapterHost {
  public:
    explicit AdapterHost(const std::string& path) {
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
        bind(GetVideoChannel, "GetVideoChannel");
        bind(SetupCommonParams, "SetupCommonParams");
        bind(ReleaseVideoChannel, "ReleaseVideoChannel");
        bind(GetImage, "GetImage");
        bind(WaitForIntegration, "WaitForIntegration");
        bind(GetImageAttributes, "GetImageAttributes");
        bind(StartAcquisition, "StartAcquisition");
        bind(StopAcquisition, "StopAcquisition");
        bind(ExecuteCommand, "ExecuteCommand");
        bind(ReadValue, "ReadValue");
        bind(WriteValue, "WriteValue");
        bind(GetFeatureName, "GetFeatureName");
        bind(GetFeatureType, "GetFeatureType");
        bind(GetFeatureAttr, "GetFeatureAttr");
        bind(GetValidEnum, "GetValidEnum");
    }
    AdapterHost(const AdapterHost&) = delete;
    AdapterHost& operator=(const AdapterHost&) = delete;
    // The adapter pins itself once it has looked for its runtime root; unloading is the loader's
    // business, so the handle is simply dropped.
    ~AdapterHost() = default;

    void* symbol(const char* name) const { return ::dlsym(handle_, name); }

    decltype(&::GetVideoChannel) GetVideoChannel = nullptr;
    decltype(&::SetupCommonParams) SetupCommonParams = nullptr;
    decltype(&::ReleaseVideoChannel) ReleaseVideoChannel = nullptr;
    decltype(&::GetImage) GetImage = nullptr;
    decltype(&::WaitForIntegration) WaitForIntegration = nullptr;
    decltype(&::GetImageAttributes) GetImageAttributes = nullptr;
    decltype(&::StartAcquisition) StartAcquisition = nullptr;
    decltype(&::StopAcquisition) StopAcquisition = nullptr;
    decltype(&::ExecuteCommand) ExecuteCommand = nullptr;
    decltype(&::ReadValue) ReadValue = nullptr;
    decltype(&::WriteValue) WriteValue = nullptr;
    decltype(&::GetFeatureName) GetFeatureName = nullptr;
    decltype(&::GetFeatureType) GetFeatureType = nullptr;
    decltype(&::GetFeatureAttr) GetFeatureAttr = nullptr;
    decltype(&::GetValidEnum) GetValidEnum = nullptr;

  private:
    template <typename Function>
    void bind(Function& target, const char* name) {
        target = reinterpret_cast<Function>(::dlsym(handle_, name));
        if (target == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    }

    void* handle_ = nullptr;
};

}  // namespace vaxo::test
