/*
 * Encodes the image with the Fast setting, then writes it to the path; an encoder failure becomes
 * a HostError with OutputFailed that names the file.
 */
#include "host/PngWriter.h"

#include <stdexcept>

#include "host/HostError.h"
#include "host/OutputFile.h"
#include "host/PngEncoder.h"

void PngWriter::write(const std::string& path, const PngImage& image) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = PngEncoder::encode(image, PngEncoder::Compression::Fast);
    } catch (const std::runtime_error& error) {
        throw HostError(ExitCode::OutputFailed, "cannot write " + path + ": " + error.what());
    }
    OutputFile::write(path, bytes.data(), bytes.size());
}
