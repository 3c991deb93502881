#pragma once

#include <cstdint>
#include <memory>

namespace vaxo::tools::logging {

class Logging;

// A named logger handed out by Logging. Components fetch it once and ask isEnabled before they
// build a record, so a disabled level costs one comparison.
class Logger {
  public:
    Logger(Logging* owner, std::uint64_t id, std::uint32_t threshold);
    virtual ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    bool isEnabled(std::uint32_t level) const;
    void log(std::uint32_t level, const char* text) const;

    std::uint64_t id() const;
    std::uint32_t threshold() const;
    // Called by Logging when the dispatcher changes this logger's level (any thread).
    void setThreshold(std::uint32_t level);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vaxo::tools::logging
