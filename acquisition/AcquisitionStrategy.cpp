#include "acquisition/AcquisitionStrategy.h"

#include "acquisition/BufferAccess.h"
#include "errors/AIKException.h"
#include "errors/Pending.h"
#include "platform/SystemClock.h"
#include "rvlib/RvError.h"

using vaxo::templates::platform::deadlineAfter;

void AcquisitionStrategy::setError(std::int64_t code) { errorCode_.store(code); }

void AcquisitionStrategy::setCoordinator(std::shared_ptr<BufferCoordinator> coordinator) {
    // The same coordinator is not written again, should a host thread be waiting on it.
    if (coordinator_ != coordinator) coordinator_ = std::move(coordinator);
}

void AcquisitionStrategy::waitImage(std::int64_t timeout) {
    BufferAccess access(*coordinator_, 0);  // a deadline in the past: only a free mutex
    awaitCurrent(access, timeout);
}

std::weak_ptr<Buffer> AcquisitionStrategy::getImage(std::int64_t timeout) {
    beforeFetch();
    BufferAccess access(*coordinator_, 0);
    awaitCurrent(access, timeout);
    // Read under the same hold that made it current, so another host thread's release in
    // between cannot take it away.
    return access.getCurrent();
}

DescribedImage AcquisitionStrategy::describeImage(std::int64_t timeout, Description& record) {
    beforeFetch();
    BufferAccess access(*coordinator_, 0);
    awaitCurrent(access, timeout);
    const std::shared_ptr<Buffer> image = access.lockCurrent();
    // A buffer destroyed while queued counts as no image.
    if (!image) throw Pending("No image arrived within the given timeout.");
    record.generation = access.generation();
    return DescribedImage{image->geometry, image->frameValue};
}

TakenImage AcquisitionStrategy::takeImage(std::int64_t timeout, Description* described) {
    beforeFetch();
    BufferAccess access(*coordinator_, 0);
    awaitCurrent(access, timeout);
    if (described != nullptr && described->generation != 0) {
        const std::uint64_t generation = described->generation;
        described->generation = 0;
        // The host sized its memory for the image it was told of; an image of another ring or
        // run may not fit, so none is delivered in its place.
        if (generation != access.generation()) throw AIKException(kDescribedImageGone);
    }
    if (access.currentExpired()) throw Pending("No image arrived within the given timeout.");
    return access.takeForCopy();
}

void AcquisitionStrategy::awaitCurrent(BufferAccess& access, std::int64_t timeout) {
    if (const std::int64_t code = errorCode_.load()) rvlib::throwRvError(code);
    // The clock is read only once the call has to wait, for the mutex or for an image: an image
    // already waiting is taken without it.
    std::int64_t deadline = 0;
    if (!access.locked()) {
        deadline = deadlineAfter(timeout);
        if (!access.lockBefore(deadline)) throw Pending("Cannot lock BufferAccess.");
    }
    if (access.currentExpired()) {
        if (access.readyQueue().empty()) {
            if (deadline == 0) deadline = deadlineAfter(timeout);
            access.waitForReady(deadline);
            if (access.readyQueue().empty())
                throw Pending("No image arrived within the given timeout.");
        }
        access.takeCurrent();
    }
}
