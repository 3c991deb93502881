/*
 * Loads the adapter library and resolves each export into the public function pointer declared for
 * it. Every failure throws HostError(NoAdapter), so a constructed object has all of its pointers
 * bound.
 */
#include "host/AdapterLibrary.h"

#include "host/HostError.h"
#include "host/HostSystem.h"

AdapterLibrary::AdapterLibrary(const std::string& path) : path_(path) {
    // The file is checked before loading so that a wrong path gets a message with remedies instead
    // of the loader's reason.
    if (!HostSystem::isRegularFile(path)) {
        throw HostError(ExitCode::NoAdapter,
                        "the adapter library " + path +
                            " does not exist; build it first, or name the adapter in a "
                            "runtime's bin folder with --adapter");
    }
    std::string reason;
    handle_ = HostSystem::loadLibrary(path, reason);
    if (handle_ == nullptr) {
        throw HostError(ExitCode::NoAdapter,
                        "cannot load the adapter library " + path + ": " + reason);
    }
    // The first export that cannot be found stops construction.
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
    // The symbol's address is cast to the declared pointer type. Only the name's presence is
    // checked, not the function's signature.
    target = reinterpret_cast<Function>(HostSystem::librarySymbol(handle_, name));
    if (target == nullptr) {
        throw HostError(ExitCode::NoAdapter,
                        path_ + " is not an acquisition adapter: it does not export " + name);
    }
}
