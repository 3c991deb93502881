#pragma once

#include <string>

namespace rvsim {

// The simulator's log: why it refused something a board would refuse without words (images a
// channel cannot play, say). One line per message, appended to the file named by RVSIM_LOG, else
// written to standard error. Any thread; lines never interleave.
class SimLog {
  public:
    static void write(const std::string& message);
};

}  // namespace rvsim
