#pragma once
// Writes a PngImage to a file with libpng.

#include <string>

#include "host/PngImage.h"

class PngWriter {
  public:
    // Throws HostError(OutputFailed) naming the file and the reason.
    static void write(const std::string& path, const PngImage& image);
};
