#include "host/AdapterLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "host/HostError.h"

AdapterLibrary::AdapterLibrary(const std::string& path) : path_(path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw HostError(ExitCode::NoAdapter,
                        "the adapter library " + path +
                            " does not exist; build it first, or name the adapter in a "
                            "runtime's bin folder with --adapter");
    }
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = ::dlerror();
        throw HostError(ExitCode::NoAdapter, "cannot load the adapter library " + path + ": " +
                                                 (reason != nullptr ? reason : "unknown reason"));
    }
    bind(getVideoChannel, "GetVideoChannel");
    bind(setupCommonParams, "SetupCommonParams");
    bind(releaseVideoChannel, "ReleaseVideoChannel");
    bind(getImage, "GetImage");
    bind(waitForIntegration, "WaitForIntegration");
    bind(getImageAttributes, "GetImageAttributes");
    bind(startAcquisition, "StartAcquisition");
    bind(stopAcquisition, "StopAcquisition");
    bind(executeCommand, "ExecuteCommand");
    bind(readValue, "ReadValue");
    bind(writeValue, "WriteValue");
    bind(getFeatureName, "GetFeatureName");
    bind(getFeatureType, "GetFeatureType");
    bind(getFeatureAttr, "GetFeatureAttr");
    bind(getValidEnum, "GetValidEnum");
}

template <typename Function>
void AdapterLibrary::bind(Function& target, const char* name) {
    target = reinterpret_cast<Function>(::dlsym(handle_, name));
    if (target == nullptr) {
        throw HostError(ExitCode::NoAdapter,
                        path_ + " is not an acquisition adapter: it does not export " + name);
    }
}
