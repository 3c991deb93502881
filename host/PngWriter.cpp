#include "host/PngWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "host/HostError.h"
#include "host/PngEncoder.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void PngWriter::write(const std::string& path, const PngImage& image) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = PngEncoder::encode(image);
    } catch (const std::runtime_error& error) {
        throw HostError(ExitCode::OutputFailed, "cannot write " + path + ": " + error.what());
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        throw HostError(ExitCode::OutputFailed,
                        "cannot write " + path + ": " + std::strerror(errno));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0) {
        throw HostError(ExitCode::OutputFailed,
                        "cannot write " + path + ": " + std::strerror(errno));
    }
}
