#pragma once
// Record builders for log sites. The message expression is evaluated and formatted only when the
// logger passes the level.

#include <sstream>

#include "logging/Logger.h"
#include "platform/ThreadId.h"

// Full form: "source-file=<file>,source-line=<line>,thread-id=<id>|<message>", with the line of
// the log site.
#define VAXO_LOG(loggerPtr, level, sourceFile, message) \
    VAXO_LOG_AT(loggerPtr, level, sourceFile, __LINE__, message)

// Full form for a record logged on behalf of another site, whose line is given.
#define VAXO_LOG_AT(loggerPtr, level, sourceFile, sourceLine, message)                            \
    do {                                                                                          \
        ::vaxo::tools::logging::Logger* vaxoLogger_ = (loggerPtr);                                \
        if (vaxoLogger_->isEnabled(level)) {                                                      \
            std::ostringstream vaxoRecord_;                                                       \
            vaxoRecord_ << "source-file=" << (sourceFile) << ",source-line=" << (sourceLine)      \
                        << ",thread-id=" << ::vaxo::templates::platform::currentThreadId() << "|" \
                        << message;                                                               \
            vaxoLogger_->log(level, vaxoRecord_.str().c_str());                                   \
        }                                                                                         \
    } while (0)

// Short form, used by failure handlers: "thread-id=<id>|<message>".
#define VAXO_LOG_SHORT(loggerPtr, level, message)                                                \
    do {                                                                                         \
        ::vaxo::tools::logging::Logger* vaxoLogger_ = (loggerPtr);                               \
        if (vaxoLogger_->isEnabled(level)) {                                                     \
            std::ostringstream vaxoRecord_;                                                      \
            vaxoRecord_ << "thread-id=" << ::vaxo::templates::platform::currentThreadId() << "|" \
                        << message;                                                              \
            vaxoLogger_->log(level, vaxoRecord_.str().c_str());                                  \
        }                                                                                        \
    } while (0)
