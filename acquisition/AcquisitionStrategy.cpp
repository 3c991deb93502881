#include "acquisition/AcquisitionStrategy.h"

#include "acquisition/BufferAccess.h"
#include "errors/Pending.h"
#include "platform/SystemClock.h"
#include "rvlib/RvError.h"

using vaxo::templates::platform::deadlineAfter;

void AcquisitionStrategy::setError(std::int64_t code) { errorCode_.store(code); }

void AcquisitionStrategy::setCoordinator(std::shared_ptr<BufferCoordinator> coordinator) {
    // Set again whenever the ring is re-made, maybe while a host thread waits: the same
    // coordinator is not written again.
    if (coordinator_ != coordinator) coordinator_ = std::move(coordinator);
}

void AcquisitionStrategy::waitImage(std::int64_t timeout) {
    if (const std::int64_t code = errorCode_.load()) rvlib::throwRvError(code);
    const std::int64_t deadline = deadlineAfter(timeout);
    BufferAccess access(*coordinator_, deadline);
    if (!access.locked()) throw Pending("Cannot lock BufferAccess.");
    if (!access.getCurrent().expired()) return;
    if (access.readyQueue().empty()) {
        access.waitForReady(deadline);
        if (access.readyQueue().empty())
            throw Pending("No image arrived within the given timeout.");
    }
    access.takeCurrent();
}

std::weak_ptr<Buffer> AcquisitionStrategy::getImage(std::int64_t timeout) {
    waitImage(timeout);
    BufferAccess access(*coordinator_, deadlineAfter(timeout));
    if (!access.locked()) throw Pending("Cannot lock BufferAccess.");
    return access.getCurrent();
}
