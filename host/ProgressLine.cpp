/*
 * Throttles and formats acquisition progress. update prints only once 200 ms (terminal) or 1 s
 * (plain output) have passed since the last line, and finish ends an in-place line.
 */
#include "host/ProgressLine.h"

#include <iomanip>
#include <sstream>

namespace {

constexpr std::chrono::milliseconds kTerminalInterval{200};
constexpr std::chrono::milliseconds kPlainInterval{1000};

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, bool terminal, bool enabled)
    : out_(out), terminal_(terminal), enabled_(enabled) {}

void ProgressLine::update(std::uint64_t frames, std::uint64_t dropped, std::uint64_t lost) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - last_ < (terminal_ ? kTerminalInterval : kPlainInterval)) return;
    const double seconds = std::chrono::duration<double>(now - last_).count();
    // The rate covers only the frames since the last printed line: 30 more frames over 0.2 s show
    // as fps 150.0.
    const double rate = seconds > 0 ? (frames - lastFrames_) / seconds : 0.0;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    std::ostringstream line;
    line << std::fixed << std::setprecision(1) << elapsed << " s  frames " << frames << "  fps "
         << rate << "  dropped " << dropped << "  lost " << lost;
    if (terminal_) {
        // A carriage return and the ANSI erase-to-end-of-line sequence overwrite the previous line
        // in place, and no newline is written until finish.
        out_ << "\r\033[K" << line.str() << std::flush;
    } else {
        out_ << line.str() << std::endl;
    }
    printed_ = true;
    last_ = now;
    lastFrames_ = frames;
}

void ProgressLine::finish() {
    // Plain lines already end in a newline, and a terminal that never got a line needs none.
    if (enabled_ && terminal_ && printed_) out_ << std::endl;
}
