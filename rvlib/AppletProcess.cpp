/*
 * Represents one process of a loaded applet and the DMA ports made for it. init() asks the library
 * how many DMA channels the process has; for process 0 it falls back to the applet library's own
 * Info export. It then makes one DmaPort per channel id and records which channel index each
 * surviving port stands for. Every port gets the process's recursive control lock, and anyRunning,
 * startAll, stopAll and applyCommonParams take that lock, so their passes over all ports do not
 * interleave with a port's own start, stop or re-make. The grabber handle is borrowed from the
 * applet and is not freed here.
 */
#include "rvlib/AppletProcess.h"

#include <exception>
#include <stdexcept>

#include "errors/AIKException.h"
#include "platform/RecursiveMutexGuard.h"
#include "platform/SharedLibrary.h"
#include "rvlib/DmaPort.h"
#include "rvlib/RvLibrary.h"

namespace {

constexpr int kNotInApplet = RV_ERR_PARAMETER_NOT_IN_APPLET;
constexpr int kInfoMissing = -2001;
constexpr int kInfoDmaCountQuery = 1872;
constexpr int kTypeInt32 = 1;

using InfoFunction = int (*)(int, int, int, int, int);

// Asks the loaded applet's own library for the DMA count of process 0: the library names the
// applet file, whose "Info" export answers it. Returns the status; the count goes to count.
int dmaCountFromAppletLibrary(RvGrabber* handle, std::int32_t& count) {
    // The zeroed buffer and the forced last byte make the name end in NUL even if the library
    // fills all 256 bytes. The query's own status is not checked, so a failed query shows up as an
    // empty name.
    char path[256] = {};
    unsigned int length = sizeof(path);
    Rv_getSystemInformation(handle, RV_INFO_APPLET_FILE, 0, 0, path, &length);
    path[sizeof(path) - 1] = '\0';
    // An empty name would load the running program itself, not an applet.
    if (path[0] == '\0') throw AIKException("Applet dll can not be loaded.");
    // applet is a local; Info is looked up, called, and its result copied before this function
    // returns.
    vaxo::templates::platform::SharedLibrary applet(path, true, true);
    if (applet.handle() == nullptr) throw AIKException("Applet dll can not be loaded.");
    auto info = reinterpret_cast<InfoFunction>(applet.symbol("Info"));
    // A missing export gives the status kInfoMissing, which dmaPortCount turns into its "Cannot
    // get the number of dma ports" failure.
    if (info == nullptr) return kInfoMissing;
    const int result = info(kInfoDmaCountQuery, 0, 0, 0, 0);
    // A negative answer from Info is passed on as the status and fails the count. Zero or more is
    // the count: Info returning 2 gives count 2 and status 0.
    if (result < 0) return result;
    count = result;
    return 0;
}

}  // namespace

std::shared_ptr<AppletProcess> AppletProcess::create(std::uint32_t processIndex,
                                                     RvGrabber* handle) {
    return std::make_shared<AppletProcess>(processIndex, handle);
}

AppletProcess::AppletProcess(std::uint32_t processIndex, RvGrabber* handle)
    : processIndex_(processIndex),
      handle_(handle),
      features_(std::make_shared<FeatureContainer>()),
      control_(std::make_shared<vaxo::templates::platform::RecursiveMutex>()) {}

AppletProcess::~AppletProcess() = default;

// A channel whose dmaId or createDmaPort throws std::exception is skipped, so dmaPorts_ and
// dmaIndices_ stay the same length and dmaIndices_ records the gap. Example: with 3 channels and
// channel 1 failing, ports 0 and 1 stand for channels 0 and 2. A failure of dmaPortCount itself is
// not caught and leaves init.
void AppletProcess::init() {
    const std::int32_t count = dmaPortCount();
    for (std::int32_t i = 0; i < count; ++i) {
        try {
            dmaPorts_.push_back(createDmaPort(dmaId(i)));
            dmaIndices_.push_back(i);
        } catch (const std::exception&) {
            // This channel is left out; the others still come up.
        }
    }
}

std::int32_t AppletProcess::dmaPortCount() const {
    std::int32_t value = 0;
    int status = Rv_getParameterWithType(handle_, RV_NR_OF_DMAS, &value, processIndex_, kTypeInt32);
    // Only this status leads to the fallback; any other nonzero status throws below. Processes
    // other than 0 report zero channels in this case, so they get no ports.
    if (status == kNotInApplet) {
        if (processIndex_ != 0) return 0;
        value = 0;
        status = dmaCountFromAppletLibrary(handle_, value);
    }
    if (status != 0) throw std::runtime_error("Cannot get the number of dma ports");
    return value;
}

std::int32_t AppletProcess::dmaId(std::int32_t i) const {
    std::int32_t value = i;
    const int status = Rv_getParameter(handle_, RV_DMA_PORT, &value, processIndex_);
    // Throws only when the call fails and also leaves a negative value; otherwise value, which
    // starts as i, is returned.
    if (status != 0 && value < 0) throw std::runtime_error("Cannot get dma id");
    return value;
}

std::int32_t AppletProcess::camPortCount() const {
    std::int32_t value = 0;
    if (Rv_getParameterWithType(handle_, RV_NR_OF_CAMPORTS, &value, processIndex_, kTypeInt32) !=
        0) {
        throw std::runtime_error("Cannot get the number of cam ports");
    }
    return value;
}

std::int32_t AppletProcess::camIndex(std::int32_t i) const {
    std::int32_t value = i;
    if (Rv_getParameter(handle_, RV_CAM_PORT, &value, processIndex_) != 0) {
        throw std::runtime_error("Cannot get cam index");
    }
    return value;
}

std::shared_ptr<DmaPort> AppletProcess::dmaPort(std::int32_t i) const {
    // An out-of-range i, negative ones included, gives an empty pointer rather than a throw.
    if (i < 0 || static_cast<std::size_t>(i) >= dmaPorts_.size()) return nullptr;
    return dmaPorts_[static_cast<std::size_t>(i)];
}

std::int32_t AppletProcess::dmaIndexOf(std::int32_t i) const {
    // Out of range, i itself is returned, as if no channel had been skipped.
    if (i < 0 || static_cast<std::size_t>(i) >= dmaIndices_.size()) return i;
    return dmaIndices_[static_cast<std::size_t>(i)];
}

bool AppletProcess::anyRunning() const {
    vaxo::templates::platform::RecursiveMutexGuard hold(control_.get());
    for (const auto& port : dmaPorts_) {
        if (port->isRunning()) return true;
    }
    return false;
}

void AppletProcess::startAll() {
    vaxo::templates::platform::RecursiveMutexGuard hold(control_.get());
    // This first pass only checks: a stopped port without a buffer ring fails the call before any
    // port has been started.
    if (dmaPorts_.empty()) throw std::runtime_error("No dma created!");
    for (const auto& port : dmaPorts_) {
        if (!port->isRunning() && !port->hasBuffers())
            throw AIKException("Acquisistion is not setup");
    }
    std::vector<std::shared_ptr<DmaPort>> started;
    started.reserve(dmaPorts_.size());
    try {
        for (const auto& port : dmaPorts_) {
            // Ports that are already running are neither started again nor recorded, so the
            // rollback never stops them.
            if (port->isRunning()) continue;
            port->start();
            started.push_back(port);
        }
    } catch (...) {
        // The rollback stops only the ports this call started; their stop failures are swallowed,
        // and the start's exception is rethrown below.
        for (const auto& port : started) {
            try {
                port->stop();
            } catch (const std::exception&) {
                // The start's own failure is the one the host needs.
            }
        }
        throw;
    }
}

void AppletProcess::stopAll() {
    vaxo::templates::platform::RecursiveMutexGuard hold(control_.get());
    // Every running port is asked to stop, even after one has failed; the first failure is
    // reported.
    std::exception_ptr failure;
    for (const auto& port : dmaPorts_) {
        if (!port->isRunning()) continue;
        try {
            port->stop();
        } catch (const std::exception&) {
            if (!failure) failure = std::current_exception();
        }
    }
    // Rethrown only after every running port has been tried. Ports that were not running are
    // skipped, so a fully stopped process returns quietly.
    if (failure) std::rethrow_exception(failure);
}

std::shared_ptr<DmaPort> AppletProcess::createDmaPort(std::int32_t dmaId) {
    // Passing control_ makes the port lock the same recursive mutex the process holds.
    return DmaPort::create(dmaId, handle_, control_);
}

void AppletProcess::applyCommonParams() {
    vaxo::templates::platform::RecursiveMutexGuard hold(control_.get());
    // Each port re-makes its ring under the shared lock. A running port throws from
    // requireStopped, and the ports after it are not re-made.
    for (const auto& port : dmaPorts_) port->applyCommonParams();
}
