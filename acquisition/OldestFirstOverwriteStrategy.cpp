#include "acquisition/OldestFirstOverwriteStrategy.h"

#include "acquisition/BufferAccess.h"
#include "logging/Logging.h"

void OldestFirstOverwriteStrategy::newBuffer(std::weak_ptr<Buffer> buffer) {
    BufferAccess access(*coordinator_);
    access.moveToReady(buffer);
    // The image just queued is never the one given back: with every other buffer held by the
    // host (or a ring of one) it waits for the host instead, who would otherwise get nothing.
    if (access.freeQueue().empty() && access.readyQueue().size() > 1) access.returnOldestReady();
}

vaxo::tools::logging::Logger* OldestFirstOverwriteStrategy::logger() {
    if (logger_ == nullptr) {
        logger_ =
            vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.AcquisitionEngine");
    }
    return logger_;
}
