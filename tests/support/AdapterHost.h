/*
 * Opens the adapter library once, in the constructor, and fills one public function pointer per
 * export, so tests call exports as members, for example host.WriteValue(...). Construction throws
 * runtime_error if the library does not load or any export is absent. A host that is constructed
 * therefore has every pointer set. The host owns the library wrapper and cannot be copied.
 */
#pragma once
// A small host: loads the adapter library and resolves its fifteen exports by name, exactly as
// the machine-vision host does.

#include <memory>
#include <stdexcept>
#include <string>

#include "adapter/HostStructures.h"
#include "adapter/VaxoOrvexAdapter.h"
#include "platform/SharedLibrary.h"

namespace vaxo::test {

class AdapterHost {
  public:
    explicit AdapterHost(const std::string& path)
        // The adapter pins itself once it has looked for its runtime root; unloading is the
        // loader's business, so the module stays loaded when the host goes.
        : library_(std::make_unique<templates::platform::SharedLibrary>(path, false, true)) {
        // A null handle means the load failed; errorText() carries the loader's reason into the
        // exception.
        if (library_->handle() == nullptr) {
            throw std::runtime_error("cannot load " + path + ": " + library_->errorText());
        }
        // Each bind throws at the first missing name, which aborts construction, so no partly
        // bound host is ever handed out.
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

    // Raw lookup for any other name, without the null check that bind applies.
    void* symbol(const char* name) const { return library_->symbol(name); }

    // Each type is taken from the adapter header's own declaration, so every call site is
    // type-checked against it.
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
        // The library lookup yields a pointer that is cast to the member's function-pointer type;
        // target is a reference, so the member itself is filled.
        target = reinterpret_cast<Function>(library_->symbol(name));
        if (target == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    }

    std::unique_ptr<templates::platform::SharedLibrary> library_;
};

}  // namespace vaxo::test
