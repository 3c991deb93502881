// A DMA channel that plays image files in place of its test pattern, through the library's C
// interface: which files, in which order, how an image becomes a frame of the channel's window
// and format, and what is refused at start.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/PngEncoder.h"
#include "tests/sim/SimFixture.h"
#include "tests/support/ProcessEnvironment.h"

namespace vaxo::test {
namespace {

// An image to write as a file: samples row by row, 8 or 16 bits, 1 to 4 per pixel.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 1;
    int bitDepth = 8;
    std::vector<uint16_t> samples;

    uint16_t at(uint32_t x, uint32_t y, int channel) const {
        return samples[(std::size_t{y} * width + x) * channels + channel];
    }
};

// Samples that differ from pixel to pixel and component to component, seeded so that pictures
// of one test differ from each other.
Picture picture(uint32_t width, uint32_t height, int channels, int bitDepth, uint32_t seed) {
    Picture p{width, height, channels, bitDepth, {}};
    const uint32_t top = bitDepth == 16 ? 65535 : 255;
    for (uint32_t i = 0; i < width * height * channels; ++i) {
        p.samples.push_back(static_cast<uint16_t>(((seed * 7919 + i * 2654435761u) >> 7) % (top + 1)));
    }
    return p;
}

void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// The PNG file: 8 bits with stb_image_write, 16 bits with the host tool's encoder (gray, RGB).
std::string encode(const Picture& p) {
    if (p.bitDepth == 8) {
        std::vector<uint8_t> bytes(p.samples.begin(), p.samples.end());
        std::string png;
        stbi_write_png_to_func(appendTo, &png, static_cast<int>(p.width),
                               static_cast<int>(p.height), p.channels, bytes.data(),
                               static_cast<int>(p.width) * p.channels);
        return png;
    }
    PngImage image;
    image.width = p.width;
    image.height = p.height;
    image.bitDepth = 16;
    image.channels = p.channels;
    for (uint16_t sample : p.samples) {
        image.samples.push_back(static_cast<uint8_t>(sample >> 8));
        image.samples.push_back(static_cast<uint8_t>(sample & 0xff));
    }
    const std::vector<uint8_t> bytes = PngEncoder::encode(image, PngEncoder::Compression::Fast);
    return std::string(bytes.begin(), bytes.end());
}

// The PNG with one more chunk right after its header (IHDR), with its CRC.
std::string withChunk(const std::string& png, const std::string& type, const std::string& data) {
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(data.size() >> shift);
    const std::string body = type + data;
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : body) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    crc ^= 0xffffffffu;
    chunk += body;
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(crc >> shift);
    const std::size_t afterHeader = 8 + 4 + 4 + 13 + 4;
    return png.substr(0, afterHeader) + chunk + png.substr(afterHeader);
}

// The channel's "images" key naming one path, written as JSON text (a Windows path's
// backslashes escaped).
std::string imagesKey(const std::string& path) {
    return R"(, "images": )" + nlohmann::json(path).dump();
}

std::size_t bytesPerPixel(int format) {
    switch (format) {
        case RV_FORMAT_GRAY16:
            return 2;
        case RV_FORMAT_COL24:
            return 3;
        case RV_FORMAT_COL32:
            return 4;
        case RV_FORMAT_COL30:
            return 5;
        case RV_FORMAT_COL48:
            return 6;
        default:
            return 1;
    }
}

// The rules of docs/simulator.md, "Playing images": components in 16 bits (8-bit samples × 257),
// gray from colour by the BT.601 luma, colour from gray by repeating it, alpha from the image or
// full; each format keeps the top bits of a component.
std::vector<uint8_t> expectedFrame(const Picture& p, int format, uint32_t width, uint32_t height,
                                   uint32_t xOffset, uint32_t yOffset) {
    const std::size_t bytes = bytesPerPixel(format);
    std::vector<uint8_t> frame(std::size_t{width} * height * bytes);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t c[4] = {};
            for (int i = 0; i < p.channels; ++i) {
                const uint32_t s = p.at(xOffset + x, yOffset + y, i);
                c[i] = p.bitDepth == 16 ? s : s * 257;
            }
            const bool colour = p.channels >= 3;
            const uint32_t r = c[0], g = colour ? c[1] : c[0], b = colour ? c[2] : c[0];
            const uint32_t gray =
                colour ? (19595 * r + 38470 * g + 7471 * b + 32768) >> 16 : c[0];
            const uint32_t alpha = p.channels % 2 == 0 ? c[p.channels - 1] : 65535;
            uint8_t* out = frame.data() + (std::size_t{y} * width + x) * bytes;
            switch (format) {
                case RV_FORMAT_GRAY:
                    out[0] = static_cast<uint8_t>(gray >> 8);
                    break;
                case RV_FORMAT_GRAY16:
                    out[0] = static_cast<uint8_t>(gray);
                    out[1] = static_cast<uint8_t>(gray >> 8);
                    break;
                case RV_FORMAT_COL24:
                case RV_FORMAT_COL32:
                    out[0] = static_cast<uint8_t>(b >> 8);
                    out[1] = static_cast<uint8_t>(g >> 8);
                    out[2] = static_cast<uint8_t>(r >> 8);
                    if (format == RV_FORMAT_COL32) out[3] = static_cast<uint8_t>(alpha >> 8);
                    break;
                case RV_FORMAT_COL30: {
                    const uint64_t word = (b >> 6) | (uint64_t{g >> 6} << 10) | (uint64_t{r >> 6} << 20);
                    for (int i = 0; i < 5; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
                    break;
                }
                default:  // RGB48
                    for (int i = 0; i < 3; ++i) {
                        const uint32_t v = i == 0 ? b : i == 1 ? g : r;
                        out[2 * i] = static_cast<uint8_t>(v);
                        out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
                    }
                    break;
            }
        }
    }
    return frame;
}

class PlaybackTest : public SimFixture {
  protected:
    PlaybackTest() {
        setEnvironment("RVSIM_LOG", root_.path("rvsim.log"));
        unsetEnvironment("RVSIM_IMAGES");
    }
    ~PlaybackTest() override {
        unsetEnvironment("RVSIM_LOG");
        unsetEnvironment("RVSIM_IMAGES");
    }

    // An image file below the fixture's folder; its path.
    std::string put(const std::string& name, const Picture& p) { return writeFile(name, encode(p)); }

    // A software-triggered channel of this window on a 4096 x 3072 sensor, with extra keys.
    RvGrabber* loadChannel(uint32_t width, uint32_t height, const char* format,
                           const std::string& extra, uint32_t xOffset = 0, uint32_t yOffset = 0) {
        return load(std::string(R"({"name": "Play", "triggerMode": "software", "processes": [)") +
                    R"({"dmas": [{"width": )" + std::to_string(width) + R"(, "height": )" +
                    std::to_string(height) + R"(, "xOffset": )" + std::to_string(xOffset) +
                    R"(, "yOffset": )" + std::to_string(yOffset) + R"(, "format": ")" + format +
                    R"(", "maxWidth": 4096, "maxHeight": 3072)" + extra + "}]}]}");
    }

    // Starts the channel into a ring of `buffers`, runs `frames` triggered frames and answers
    // them, each a copy of its buffer taken in its callback.
    std::vector<std::vector<uint8_t>> play(RvGrabber* grabber, std::size_t frameSize,
                                           unsigned frames, std::size_t buffers = 2) {
        BufferRing ring(grabber, buffers, frameSize);
        std::vector<std::vector<uint8_t>> played;
        PictureLog log;
        log.onPicture = [&](int64_t picture) {
            auto* data = static_cast<uint8_t*>(Rv_getImagePtrEx(grabber, picture, 0, ring.head()));
            played.emplace_back(data, data + frameSize);
            const int64_t buffer =
                Rv_getImageEx(grabber, RV_IMAGE_BUFFER_NUMBER, picture, 0, 0, ring.head());
            Rv_setStatusEx(grabber, RV_STATUS_UNBLOCK, buffer + 1, 0, ring.head());
        };
        const RvApcControl control = log.control();
        EXPECT_EQ(Rv_registerApcHandler(grabber, 0, &control, 0), RV_OK);
        EXPECT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_OK);
        EXPECT_EQ(RvSim_trigger(0, 0, frames), RV_OK);
        EXPECT_EQ(RvSim_waitIdle(0, 0, 5000), RV_OK);
        EXPECT_EQ(Rv_stopAcquireEx(grabber, 0, ring.head(), 0), RV_OK);
        return played;
    }

    std::string log() const { return readFile(root_.path("rvsim.log")); }
};

struct ConversionCase {
    const char* name;
    int channels;
    int bitDepth;
};

class Conversion : public PlaybackTest, public ::testing::WithParamInterface<ConversionCase> {};

// Every kind of PNG into every format, a 5 x 3 window at (2, 1) of a 9 x 6 image.
TEST_P(Conversion, WindowIsCutAndConvertedByTheStatedRules) {
    const ConversionCase& c = GetParam();
    const Picture image = picture(9, 6, c.channels, c.bitDepth, 1);
    const std::string file = put("image.png", image);
    for (const char* format : {"Gray8", "Gray16", "RGB24", "RGBA32", "RGB30", "RGB48"}) {
        SCOPED_TRACE(format);
        RvGrabber* grabber = loadChannel(5, 3, format, imagesKey(file), 2, 1);
        ASSERT_NE(grabber, nullptr);
        int32_t rvFormat = 0;
        ASSERT_EQ(Rv_getParameter(grabber, RV_FORMAT, &rvFormat, 0), RV_OK);
        const std::vector<uint8_t> expected = expectedFrame(image, rvFormat, 5, 3, 2, 1);
        const auto played = play(grabber, expected.size(), 1);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0], expected);
        Rv_FreeGrabber(grabber);
        grabbers_.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Conversion,
    ::testing::Values(ConversionCase{"Gray8", 1, 8}, ConversionCase{"Gray16", 1, 16},
                      ConversionCase{"GrayAlpha8", 2, 8}, ConversionCase{"Rgb8", 3, 8},
                      ConversionCase{"Rgba8", 4, 8}, ConversionCase{"Rgb16", 3, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// A few values by hand, so that the rules above are pinned independently of the reference.
TEST_F(PlaybackTest, KnownValuesOfTheRules) {
    Picture red{1, 1, 3, 8, {255, 0, 0}};
    const std::string redFile = put("red.png", red);
    RvGrabber* gray = loadChannel(1, 1, "Gray8", imagesKey(redFile));
    EXPECT_EQ(play(gray, 1, 1).at(0), (std::vector<uint8_t>{76}));  // 0.299 × 255
    Rv_FreeGrabber(gray);
    grabbers_.clear();

    Picture dark{1, 1, 1, 8, {0x12}};
    RvGrabber* colour = loadChannel(1, 1, "RGB30", imagesKey(put("dark.png", dark)));
    // 0x12 in 10 bits is 0x48 (as the test pattern widens), in all three fields of the word.
    const uint64_t word = 0x48 | (0x48ull << 10) | (0x48ull << 20);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 5; ++i) expected.push_back(static_cast<uint8_t>(word >> (8 * i)));
    EXPECT_EQ(play(colour, 5, 1).at(0), expected);
}

// A gray PNG with a transparent gray value (tRNS chunk) plays as gray and alpha: alpha 0 where
// the gray is that value, full elsewhere.
TEST_F(PlaybackTest, TransparentValueBecomesAlpha) {
    Picture image = picture(6, 4, 1, 8, 3);
    image.samples[0] = image.samples[5] = 0x10;
    Picture keyed{6, 4, 2, 8, {}};
    for (uint16_t gray : image.samples) {
        keyed.samples.push_back(gray);
        keyed.samples.push_back(gray == 0x10 ? 0 : 255);
    }
    const std::string file =
        writeFile("keyed.png", withChunk(encode(image), "tRNS", std::string("\0\x10", 2)));
    RvGrabber* grabber = loadChannel(6, 4, "RGBA32", imagesKey(file));
    EXPECT_EQ(play(grabber, 96, 1).at(0), expectedFrame(keyed, RV_FORMAT_COL32, 6, 4, 0, 0));
}

// Frame n shows image (n - 1) mod count: a folder's images in file-name order (other files left
// alone), a list's in its own order, relative to the description's folder; no picture numbers
// unless asked for.
TEST_F(PlaybackTest, FramesFollowTheImagesInOrderAndWrapAround) {
    const Picture a = picture(16, 2, 1, 8, 1), b = picture(16, 2, 1, 8, 2),
                  c = picture(16, 2, 1, 8, 3);
    put("shots/b.png", b);
    put("shots/a.png", a);
    put("shots/c.PNG", c);
    writeFile("shots/notes.txt", "not an image");
    const auto frameOf = [](const Picture& p) { return expectedFrame(p, RV_FORMAT_GRAY, 16, 2, 0, 0); };
    struct Case {
        const char* name;
        std::string extra;
        std::vector<std::vector<uint8_t>> cycle;
        bool pictureNumbers;
    };
    const Case cases[] = {
        {"folder", R"(, "images": "shots")", {frameOf(a), frameOf(b), frameOf(c)}, false},
        {"list", R"(, "images": ["shots/c.PNG", "shots/a.png"])", {frameOf(c), frameOf(a)}, false},
        {"numbered", R"(, "images": "shots", "pictureNumbers": true)",
         {frameOf(a), frameOf(b), frameOf(c)}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RvGrabber* grabber = loadChannel(16, 2, "Gray8", test.extra);
        ASSERT_NE(grabber, nullptr);
        const auto played = play(grabber, 32, 7);
        ASSERT_EQ(played.size(), 7u);
        for (std::size_t n = 1; n <= played.size(); ++n) {
            std::vector<uint8_t> expected = test.cycle[(n - 1) % test.cycle.size()];
            if (test.pictureNumbers) {
                for (std::size_t i = 0; i < 8; ++i) expected[i] = static_cast<uint8_t>(n >> (8 * i));
            }
            EXPECT_EQ(played[n - 1], expected) << "frame " << n;
        }
        Rv_FreeGrabber(grabber);
        grabbers_.clear();
    }
}

// The setting as the channel's "Images" parameter: read, written before a start, refused while
// the channel acquires; RVSIM_IMAGES gives every channel without a setting of its own a folder.
TEST_F(PlaybackTest, ImagesParameterAndEnvironmentVariable) {
    const Picture a = picture(8, 2, 1, 8, 4), b = picture(8, 2, 1, 8, 5);
    const std::string first = put("one/a.png", a);
    put("two/b.png", b);
    setEnvironment("RVSIM_IMAGES", root_.path("one"));
    RvGrabber* grabber = loadChannel(8, 2, "Gray8", "");
    ASSERT_NE(grabber, nullptr);
    const int id = Rv_getParameterIdByName(grabber, "Images");
    ASSERT_GT(id, 0);
    char text[512] = {};
    int length = sizeof text;
    ASSERT_EQ(Rv_getParameterPropertyEx(grabber, id, RV_PROP_VALUE, 0, text, &length), RV_OK);
    EXPECT_EQ(std::string(text), root_.path("one"));
    EXPECT_EQ(play(grabber, 16, 1).at(0), expectedFrame(a, RV_FORMAT_GRAY, 8, 2, 0, 0));

    const std::string second = root_.path("two");
    ASSERT_EQ(Rv_setParameterWithType(grabber, id, second.c_str(), 0, RV_PARAM_STRING), RV_OK);
    EXPECT_EQ(play(grabber, 16, 1).at(0), expectedFrame(b, RV_FORMAT_GRAY, 8, 2, 0, 0));

    BufferRing ring(grabber, 1, 16);
    ASSERT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()), RV_OK);
    EXPECT_EQ(Rv_setParameterWithType(grabber, id, first.c_str(), 0, RV_PARAM_STRING),
              RV_ERR_ACQUISITION_RUNNING);
    EXPECT_EQ(Rv_stopAcquireEx(grabber, 0, ring.head(), 0), RV_OK);

    // Empty: the test pattern again, with its picture numbers.
    ASSERT_EQ(Rv_setParameterWithType(grabber, id, "", 0, RV_PARAM_STRING), RV_OK);
    const auto pattern = play(grabber, 16, 1).at(0);
    EXPECT_EQ(pattern[0], 1);
    EXPECT_EQ(pattern[15], 8);  // gray (x + y) at (7, 1)
}

struct RefusalCase {
    const char* name;
    const char* images;
    uint32_t width;
    uint32_t height;
    uint32_t xOffset;
    const char* format;
    int code;
    const char* reason;
};

class Refusal : public PlaybackTest, public ::testing::WithParamInterface<RefusalCase> {};

// Images that cannot be played are refused at start, with the reason in the simulator's log;
// nothing is started, and the channel starts once its setting is put right.
TEST_P(Refusal, AtStartWithItsReasonAndNothingStarted) {
    const RefusalCase& c = GetParam();
    put("good/a.png", picture(16, 8, 1, 8, 1));
    put("good/b.png", picture(16, 8, 1, 8, 2));
    put("mixed/a.png", picture(16, 8, 1, 8, 1));
    put("mixed/b.png", picture(16, 9, 1, 8, 1));
    writeFile("broken/a.png", "\x89PNG\r\n\x1a\n this is no PNG");
    writeFile("empty/readme.txt", "no images here");
    writeFile("empty/b.pgm", "P5\n1 1\n255\n\x10");
    for (int k = 0; k < 15; ++k) put("many/" + std::to_string(10 + k) + ".png", picture(4, 4, 1, 8, 1));
    RvGrabber* grabber = loadChannel(c.width, c.height, c.format,
                                     imagesKey(root_.path(c.images)), c.xOffset);
    ASSERT_NE(grabber, nullptr);
    uint32_t payload = 0;
    ASSERT_EQ(Rv_getParameter(grabber, Rv_getParameterIdByName(grabber, "PayloadSize"), &payload, 0),
              RV_OK);
    BufferRing ring(grabber, 1, payload);
    EXPECT_EQ(Rv_AcquireEx(grabber, 0, -1, RV_ACQ_BLOCKING, ring.head()), c.code);
    EXPECT_EQ(Rv_getLastErrorNumber(grabber), c.code);
    EXPECT_NE(log().find("board 0 DMA 0: cannot play images (error " + std::to_string(c.code) +
                         "): "),
              std::string::npos)
        << log();
    EXPECT_NE(log().find(c.reason), std::string::npos) << log();
    RvSimLiveCounts counts{};
    ASSERT_EQ(RvSim_getLiveCounts(&counts), RV_OK);
    EXPECT_EQ(counts.acquisitionThreads, 0u);
    EXPECT_EQ(Rv_stopAcquireEx(grabber, 0, ring.head(), 0), RV_ERR_ACQUISITION_STOPPED);
    EXPECT_EQ(Rv_DelMem(grabber, ring.head(), 0), RV_OK);  // the head is not acquiring

    // Put right: a good folder and a window that fits.
    const int32_t width = 16, height = 8, offset = 0;
    ASSERT_EQ(Rv_setParameter(grabber, RV_WIDTH, &width, 0), RV_OK);
    ASSERT_EQ(Rv_setParameter(grabber, RV_HEIGHT, &height, 0), RV_OK);
    ASSERT_EQ(Rv_setParameter(grabber, RV_XOFFSET, &offset, 0), RV_OK);
    const int32_t gray = RV_FORMAT_GRAY;
    ASSERT_EQ(Rv_setParameter(grabber, RV_FORMAT, &gray, 0), RV_OK);
    const std::string good = root_.path("good");
    ASSERT_EQ(Rv_setParameter(grabber, Rv_getParameterIdByName(grabber, "Images"), good.c_str(), 0),
              RV_OK);
    EXPECT_EQ(play(grabber, 128, 2).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        RefusalCase{"missing", "good/none.png", 16, 8, 0, "Gray8", RVSIM_ERR_IMAGES_UNPLAYABLE,
                    "none.png: cannot be read"},
        RefusalCase{"undecodable", "broken", 16, 8, 0, "Gray8", RVSIM_ERR_IMAGES_UNPLAYABLE,
                    "a.png: not a PNG image"},
        RefusalCase{"no images", "empty", 16, 8, 0, "Gray8", RVSIM_ERR_IMAGES_UNPLAYABLE,
                    "holds no PNG file"},
        RefusalCase{"mixed sizes", "mixed", 16, 8, 0, "Gray8", RVSIM_ERR_IMAGES_UNPLAYABLE,
                    "b.png is 16 x 9, "},
        RefusalCase{"smaller than the window", "good", 16, 8, 1, "Gray8",
                    RVSIM_ERR_IMAGES_UNPLAYABLE,
                    "a.png is 16 x 8, smaller than the window of 16 x 8 at (1, 0)"},
        // 1 GiB holds 14 frames of 4096 x 3072 RGB48 (72 MiB each), not the folder's 15; the
        // bound is checked before any file is read, so tiny images show it.
        RefusalCase{"beyond the bound", "many", 4096, 3072, 0, "RGB48", RV_ERR_NOT_ENOUGH_MEMORY,
                    "15 frames of 75497472 bytes exceed the bound of 1073741824 bytes"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace vaxo::test
