#pragma once

#include <cstdint>
#include <exception>

namespace rvsim {

// A failed library operation inside the simulator; the export guard turns it into the operation's
// return code (a negative rvlib5 error code) and the last error number.
class RvError : public std::exception {
  public:
    explicit RvError(int code) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override { return "rvlib5 error"; }

  private:
    int code_;
};

}  // namespace rvsim
