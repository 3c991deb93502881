#pragma once

namespace vaxo::tools::logging {
class Logger;
}

// Process-wide holder of the interface logger that every export traces to. While it exists it
// holds a reference on the library's init controller, so the logging library lives exactly as
// long as the LogWrap. Created by GetVideoChannel, destroyed by the last ReleaseVideoChannel.
class LogWrap {
  public:
    LogWrap();
    virtual ~LogWrap();
    LogWrap(const LogWrap&) = delete;
    LogWrap& operator=(const LogWrap&) = delete;

    virtual vaxo::tools::logging::Logger* logger();

    // The one LogWrap, or null when none exists.
    static LogWrap* current();
    static void create();
    static void destroy();

  private:
    vaxo::tools::logging::Logger* logger_ = nullptr;
};
