#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace rvsim {

// A failed library operation inside the simulator; the export guard turns it into the operation's
// return code (a negative rvlib5 error code) and the last error number. A reason, when given, is
// what the simulator's log says about it.
class RvError : public std::exception {
  public:
    explicit RvError(int code) : code_(code) {}
    RvError(int code, std::string reason) : code_(code), reason_(std::move(reason)) {}
    int code() const { return code_; }
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override {
        return reason_.empty() ? "rvlib5 error" : reason_.c_str();
    }

  private:
    int code_;
    std::string reason_;
};

}  // namespace rvsim
