#include "host/AdapterCallFailed.h"

AdapterCallFailed::AdapterCallFailed(const std::string& exportName, const std::string& text)
    : HostError(ExitCode::AdapterRefused, exportName + ": " + text),
      exportName_(exportName),
      text_(text) {}
