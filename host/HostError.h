#pragma once
// A failure the host tool reports to its user: the message and the process exit code.

#include <stdexcept>
#include <string>

// Exit codes of vaxo-host; README lists them for users and scripts.
enum class ExitCode : int {
    Success = 0,
    AdapterRefused = 1,      // an export answered status 1 (a failed channel, a refused feature)
    BadUsage = 2,            // the command line is wrong
    NoAdapter = 3,           // the adapter library or its exports cannot be loaded
    OutputFailed = 4,        // a picture or the summary cannot be written
    AcquisitionStalled = 5,  // no image within the stall timeout
};

class HostError : public std::runtime_error {
  public:
    HostError(ExitCode code, const std::string& message);

    ExitCode code() const { return code_; }

  private:
    ExitCode code_;
};
