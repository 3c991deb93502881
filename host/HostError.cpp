/*
 * Keeps the exit code beside the message that what() returns.
 */
#include "host/HostError.h"

HostError::HostError(ExitCode code, const std::string& message)
    : std::runtime_error(message), code_(code) {}
