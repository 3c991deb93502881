#pragma once

#include <exception>
#include <string>

// The adapter's ordinary failure: one fixed English text that the export frame hands to the host.
class AIKException : public std::exception {
  public:
    explicit AIKException(std::string message) : message_(std::move(message)) {}
    explicit AIKException(const char* message) : message_(message ? message : "") {}

    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};
