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

void AcquisitionStrategy::waitImage(std::int64_t timeout) { waitCurrent(timeout); }

std::weak_ptr<Buffer> AcquisitionStrategy::getImage(std::int64_t timeout) {
    return waitCurrent(timeout);
}

std::weak_ptr<Buffer> AcquisitionStrategy::waitCurrent(std::int64_t timeout) {
    if (const std::int64_t code = errorCode_.load()) rvlib::throwRvError(code);
    // The clock is read only once the call has to wait, for the mutex or for an image: an image
    // already waiting is taken without it.
    std::int64_t deadline = 0;
    BufferAccess access(*coordinator_, deadline);  // a deadline in the past: only a free mutex
    if (!access.locked()) {
        deadline = deadlineAfter(timeout);
        if (!access.lockBefore(deadline)) throw Pending("Cannot lock BufferAccess.");
    }
    if (access.getCurrent().expired()) {
        if (access.readyQueue().empty()) {
            if (deadline == 0) deadline = deadlineAfter(timeout);
            access.waitForReady(deadline);
            if (access.readyQueue().empty())
                throw Pending("No image arrived within the given timeout.");
        }
        access.takeCurrent();
    }
    // Read under the same hold that made it current, so another host thread's release in
    // between cannot take it away.
    return access.getCurrent();
}
