#include "rvlib/AppletWrapper.h"

#include <exception>

#include "rvlib/AppletProcess.h"
#include "rvlib/RvError.h"
#include "rvlib/RvLibrary.h"

namespace {
constexpr int kTypeInt32 = 1;
}  // namespace

std::shared_ptr<AppletWrapper> AppletWrapper::create(RvGrabber* handle) {
    return std::make_shared<AppletWrapper>(handle);
}

AppletWrapper::AppletWrapper(RvGrabber* handle) : handle_(handle) {
    try {
        const std::int32_t count = processCount();
        for (std::int32_t index = 0; index < count; ++index) {
            try {
                auto process = AppletProcess::create(static_cast<std::uint32_t>(index), handle_);
                process->init();
                processes_.push_back(process);
            } catch (const std::exception&) {
                // This process is left out; the others still come up.
            }
        }
    } catch (...) {
        // No applet is made, so nothing else would ever free the board's grabber.
        processes_.clear();
        releaseGrabber();
        throw;
    }
}

AppletWrapper::~AppletWrapper() {
    // The DMA ports stop and give their buffers back while the grabber still exists.
    processes_.clear();
    releaseGrabber();
}

void AppletWrapper::releaseGrabber() {
    if (handle_ != nullptr) Rv_FreeGrabber(handle_);
    handle_ = nullptr;
}

std::int32_t AppletWrapper::processCount() const {
    std::int32_t value = -1;
    const int status = Rv_getParameterWithType(handle_, RV_NR_OF_PROCESSES, &value, 0, kTypeInt32);
    if (status == RV_ERR_PARAMETER_NOT_IN_APPLET) return 1;
    if (status == 0 && value != -1) return value;
    rvlib::throwRvError(status);
}
