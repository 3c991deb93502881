#include <png.h>

#include <stdexcept>
#include <string>

#include "host/PngEncoder.h"

namespace {

struct Output {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

// libpng reports errors through a callback that must not return; it jumps back to encode().
void onError(png_structp png, png_const_charp message) {
    auto* output = static_cast<Output*>(png_get_error_ptr(png));
    if (output != nullptr) output->error = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    output->bytes.insert(output->bytes.end(), data, data + length);
}

void onFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> PngEncoder::encode(const PngImage& image, Compression compression) {
    Output output;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("out of memory");
    }
    // Nothing with a destructor may be created between here and the end of libpng's use.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error(output.error);
    }
    png_set_write_fn(png, &output, onWrite, onFlush);
    // libpng picks a filter for each row itself.
    png_set_compression_level(png, level(compression));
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
    return std::move(output.bytes);
}
