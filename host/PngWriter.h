#pragma once
// Writes a PngImage to a PNG file.

#include <string>

#include "host/PngImage.h"

class PngWriter {
  public:
    // Throws HostError(OutputFailed) naming the file and the reason.
    static void write(const std::string& path, const PngImage& image);
};
