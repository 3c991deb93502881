#include "host/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/HostError.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors through a callback that must not return; it jumps back to write().
void onError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    if (reason != nullptr) *reason = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

}  // namespace

void PngWriter::write(const std::string& path, const PngImage& image) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        throw HostError(ExitCode::OutputFailed,
                        "cannot write " + path + ": " + std::strerror(errno));
    }
    std::string reason;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw HostError(ExitCode::OutputFailed, "cannot write " + path + ": out of memory");
    }
    // Nothing with a destructor may be created between here and the end of libpng's use.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw HostError(ExitCode::OutputFailed, "cannot write " + path + ": " + reason);
    }
    png_init_io(png, file.get());
    // Saving runs inside the acquisition loop: fast compression keeps it short.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth,
                 image.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t rowBytes = image.rowBytes();
    for (std::uint32_t row = 0; row < image.height; ++row) {
        png_write_row(png, image.samples.data() + row * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0) {
        throw HostError(ExitCode::OutputFailed,
                        "cannot write " + path + ": " + std::strerror(errno));
    }
}
