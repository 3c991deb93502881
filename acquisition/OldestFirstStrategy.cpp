/*
 * Queues a new buffer only while free buffers remain, and before each fetch asks the library for
 * its lost-frame count, throwing once for each newly lost batch.
 */
#include "acquisition/OldestFirstStrategy.h"

#include "acquisition/BufferAccess.h"
#include "errors/AIKException.h"
#include "rvlib/DmaPort.h"
#include "rvlib/RvError.h"
#include "rvlib/RvLibrary.h"

OldestFirstStrategy::OldestFirstStrategy(std::weak_ptr<DmaPort> dmaPort)
    : dmaPort_(std::move(dmaPort)) {}

void OldestFirstStrategy::newBuffer(std::weak_ptr<Buffer> buffer) {
    BufferAccess access(*coordinator_);
    // When no buffer is free, the new buffer is not queued here.
    if (!access.freeQueue().empty()) access.moveToReady(buffer);
}

void OldestFirstStrategy::beforeFetch() {
    if (std::shared_ptr<DmaPort> port = dmaPort_.lock()) {
        const std::int64_t lost = Rv_getStatusEx(port->handle(), RV_STATUS_LOST_FRAMES, 0,
                                                 port->dmaId(), port->memoryHead());
        // A negative status is a library error.
        if (lost < 0) rvlib::throwRvError(lost);
        // Each loss is reported once, also when host threads fetch side by side.
        std::int64_t reported = reportedLost_.load();
        // On failure compare_exchange_weak reloads reported. For example, with lost 5 and reported
        // 2, the winning thread reports 3 and the others see 5 and stop.
        while (lost > reported) {
            if (reportedLost_.compare_exchange_weak(reported, lost)) {
                throw AIKException(std::to_string(lost - reported) +
                                   " images lost due buffer overflow");
            }
        }
    }
}

void OldestFirstStrategy::acquisitionStarting() { reportedLost_.store(0); }
