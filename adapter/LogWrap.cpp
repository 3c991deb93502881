/*
 * Holds the library's init reference for the LogWrap's life and fetches the named interface logger
 * on the first call, asking again on later calls while getLogger returns null.
 */
#include "adapter/LogWrap.h"

#include "logging/Logging.h"
#include "platform/LibraryInitController.h"

LogWrap::LogWrap() { LibraryInitController::init(); }

LogWrap::~LogWrap() { LibraryInitController::deinit(); }

vaxo::tools::logging::Logger* LogWrap::logger() {
    if (logger_ == nullptr) {
        logger_ = vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.Interface");
    }
    return logger_;
}
