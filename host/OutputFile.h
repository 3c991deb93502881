#pragma once
// Writes a file the tool produces (a picture, the report) whole.

#include <cstddef>
#include <string>

class OutputFile {
  public:
    // Creates or replaces `path`. Throws HostError(OutputFailed) naming the file and the reason.
    static void write(const std::string& path, const void* data, std::size_t size);
};
