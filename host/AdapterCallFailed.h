#pragma once
// An export answered status 1: which export, and the text the adapter wrote into errstr.

#include <string>

#include "host/HostError.h"

class AdapterCallFailed : public HostError {
  public:
    // `context` says what the call was for ("cannot open channel 9"); the message starts with it.
    AdapterCallFailed(const std::string& exportName, const std::string& text,
                      const std::string& context = std::string());

    const std::string& exportName() const { return exportName_; }
    // The adapter's own text, as it stood in errstr.
    const std::string& text() const { return text_; }

  private:
    std::string exportName_;
    std::string text_;
};
