#include "adapter/LogWrap.h"

#include "logging/Logging.h"
#include "platform/LibraryInitController.h"

namespace {
// Created and destroyed only inside GetVideoChannel / ReleaseVideoChannel, which the host does
// not run concurrently with other exports.
LogWrap* currentLogWrap = nullptr;
}  // namespace

LogWrap::LogWrap() { LibraryInitController::init(); }

LogWrap::~LogWrap() { LibraryInitController::deinit(); }

vaxo::tools::logging::Logger* LogWrap::logger() {
    if (logger_ == nullptr) {
        logger_ = vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.Interface");
    }
    return logger_;
}

LogWrap* LogWrap::current() { return currentLogWrap; }

void LogWrap::create() {
    if (currentLogWrap == nullptr) currentLogWrap = new LogWrap();
}

void LogWrap::destroy() {
    delete currentLogWrap;
    currentLogWrap = nullptr;
}
