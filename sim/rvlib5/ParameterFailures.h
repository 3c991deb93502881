#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace rvsim {

// Parameter reads that tests make fail for one parameter id, one port (or DMA) argument and one
// value passed in (or any), answering a chosen status and writing a chosen value out: what a
// board does when a query fails half-way. They hold until RvSim_clearInjections. Any thread;
// mutex_ guards the list; any_ lets a read skip the mutex while the list is empty, as it is
// outside fault tests.
class ParameterFailures {
  public:
    static ParameterFailures& instance();

    // anyInput: whatever value is passed in; else only input. Status 0 makes a read that succeeds
    // with a wrong value.
    void add(int parameter, unsigned int port, bool anyInput, int32_t input, int status,
             int64_t value);
    void clear();

    // When a failure matches this read (the 32-bit value passed in is the first four bytes at
    // value), writes its value in the width of the value type (32-bit reads: type 1 or 2) and
    // stores its status; false when none matches.
    bool apply(int parameter, unsigned int port, void* value, int type, int& status);

  private:
    struct Failure {
        int parameter;
        unsigned int port;
        bool anyInput;
        int32_t input;
        int status;
        int64_t value;
    };

    ParameterFailures() = default;

    std::mutex mutex_;
    std::vector<Failure> failures_;
    std::atomic<bool> any_{false};  // failures_ is not empty; written under mutex_
};

}  // namespace rvsim
