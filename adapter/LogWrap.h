#pragma once

namespace vaxo::tools::logging {
class Logger;
}

// Holder of the interface logger that every export traces to. While it exists it holds a
// reference on the library's init controller, so the logging library lives at least as long as
// the LogWrap. Owned by the adapter's session: made by the first GetVideoChannel, destroyed after
// the last ReleaseVideoChannel once no export uses it any more.
class LogWrap {
  public:
    LogWrap();
    virtual ~LogWrap();
    LogWrap(const LogWrap&) = delete;
    LogWrap& operator=(const LogWrap&) = delete;

    // Fetched on first use, by the open that makes the session, before other threads see it.
    virtual vaxo::tools::logging::Logger* logger();

  private:
    vaxo::tools::logging::Logger* logger_ = nullptr;
};
