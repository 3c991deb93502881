#pragma once
// Live progress of an acquisition: one line rewritten in place on a terminal, plain lines at a
// calmer pace otherwise (logs, pipes).

#include <chrono>
#include <cstdint>
#include <ostream>

class ProgressLine {
  public:
    ProgressLine(std::ostream& out, bool terminal, bool enabled);

    // Called after every image; prints only when its interval has passed.
    void update(std::uint64_t frames, std::uint64_t dropped, std::uint64_t lost);
    // Ends the line on a terminal.
    void finish();

  private:
    using Clock = std::chrono::steady_clock;

    std::ostream& out_;
    bool terminal_;
    bool enabled_;
    bool printed_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_ = start_;
    std::uint64_t lastFrames_ = 0;
};
