/*
 * Writes a whole file through C stdio, turning any failed open, write, flush or close into a
 * HostError that carries errno's text.
 */
#include "host/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/HostError.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void fail(const std::string& path) {
    throw HostError(ExitCode::OutputFailed, "cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

void OutputFile::write(const std::string& path, const void* data, std::size_t size) {
    // "wb" truncates an existing file; if a later step throws, the unique_ptr closes the file
    // while the exception unwinds.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) fail(path);
    if (std::fwrite(data, 1, size, file.get()) != size || std::fflush(file.get()) != 0) fail(path);
    // A full disk may show only when the file is closed.
    if (std::fclose(file.release()) != 0) fail(path);
}
