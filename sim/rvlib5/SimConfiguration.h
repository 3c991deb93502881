#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rvsim {

// One simulated frame grabber board.
struct BoardDescription {
    int index = -1;  // 0 to 7
    int type = 0;    // board type code, positive
    std::string name;
    std::string shortName;
    std::string information;  // text of system information 1012
};

// Which boards the simulated machine has, read from the boards file (JSON). Immutable once
// parsed; the library holds the current one.
class SimConfiguration {
  public:
    static constexpr uint64_t kDefaultTimestampFrequency = 1000000000;

    // Parses the boards file text; throws std::runtime_error naming the problem.
    static SimConfiguration parse(const std::string& text);
    // An empty machine: no boards.
    SimConfiguration() = default;

    const std::vector<BoardDescription>& boards() const { return boards_; }
    const BoardDescription* board(int index) const;
    // Ticks per second of the time stamps (system information 100).
    uint64_t timestampFrequency() const { return timestampFrequency_; }

  private:
    std::vector<BoardDescription> boards_;
    uint64_t timestampFrequency_ = kDefaultTimestampFrequency;
};

}  // namespace rvsim
