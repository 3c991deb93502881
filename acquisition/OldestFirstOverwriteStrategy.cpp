#include "acquisition/OldestFirstOverwriteStrategy.h"

#include "acquisition/BufferAccess.h"
#include "logging/Logging.h"

void OldestFirstOverwriteStrategy::newBuffer(std::weak_ptr<Buffer> buffer) {
    BufferAccess access(*coordinator_);
    access.moveToReady(buffer);
    if (access.freeQueue().empty()) access.returnOldestReady();
}

vaxo::tools::logging::Logger* OldestFirstOverwriteStrategy::logger() {
    if (logger_ == nullptr) {
        logger_ =
            vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.AcquisitionEngine");
    }
    return logger_;
}
