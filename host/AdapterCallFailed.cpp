/*
 * Builds "context (export): text", or "export: text" when there is no context, with exit code
 * AdapterRefused.
 */
#include "host/AdapterCallFailed.h"

AdapterCallFailed::AdapterCallFailed(const std::string& exportName, const std::string& text,
                                     const std::string& context)
    : HostError(ExitCode::AdapterRefused,
                (context.empty() ? exportName : context + " (" + exportName + ")") + ": " + text),
      exportName_(exportName),
      text_(text) {}
