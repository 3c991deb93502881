/*
 * Reads a PNG with libpng into a DecodedPng. readPng opens the file and owns the libpng
 * structures, while decode does all the reading under libpng's error jump. A failure anywhere
 * comes back as false and becomes an exception only after the structures are freed.
 */
#include "tests/host/PngReader.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vaxo::test {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Everything libpng may jump out of, written only through the references.
bool decode(png_structp png, png_infop info, std::FILE* file, DecodedPng& image,
            std::vector<png_byte>& row) {
    // libpng longjmps here on any read error, so setjmp returns nonzero and decode reports failure
    // instead of returning normally.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.bitDepth = png_get_bit_depth(png, info);
    image.channels = png_get_channels(png, info);
    row.resize(png_get_rowbytes(png, info));
    const std::size_t bytes = image.bitDepth / 8;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        // Each sample is taken high byte first, so a 16-bit pair 0x01,0x02 becomes 258.
        for (std::size_t i = 0; i + bytes <= row.size(); i += bytes) {
            image.samples.push_back(
                bytes == 2 ? static_cast<std::uint16_t>(row[i] << 8 | row[i + 1]) : row[i]);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

DecodedPng readPng(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw std::runtime_error("cannot open " + path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    DecodedPng image;
    std::vector<png_byte> row;
    const bool decoded = decode(png, info, file.get(), image, row);
    // The structures are freed before the throw below, so they are released whether or not
    // decoding succeeded.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) throw std::runtime_error("cannot decode " + path);
    return image;
}

}  // namespace vaxo::test
