// The integrator's round trip: vaxo-host records a channel's pictures as PNG files
// (--save-every 1), another channel of the simulator plays that folder, and the dlopen'ed adapter
// delivers every played frame equal to its recorded picture, pixel for pixel and in order, under
// each buffer strategy and with the planar transformation.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/PixelLayout.h"
#include "tests/adapter/HostContractRig.h"
#include "tests/host/PngReader.h"
#include "tests/host/ToolProcess.h"

namespace vaxo::test {
namespace {

struct RoundTripCase {
    const char* name;
    std::int32_t channel;  // the same index records (recording applet) and plays (playing applet)
    int rvFormat;
    const char* transformation;
    std::uint32_t width, height, xOffset, yOffset;  // the played window
};

// Recorded: 96 x 64 pictures of Gray16, RGB24 and Gray8 channels, free-running. Played: the
// folders of those recordings, on software-triggered channels of the same formats.
class PlaybackRoundTrip : public HostContractRig,
                          public ::testing::WithParamInterface<RoundTripCase> {
  protected:
    PlaybackRoundTrip()
        : HostContractRig(dma("Gray16", 96, 64, R"(, "images": "../recorded/0")") + ", " +
                          dma("RGB24", 96, 64, R"(, "images": "../recorded/1")") + ", " +
                          dma("Gray8", 96, 64, R"(, "images": "../recorded/2")")) {}

    // vaxo-host acquires `frames` pictures from the channel of the recording applet and saves
    // each into <root>/recorded/<channel>; answers the files in name order.
    std::vector<std::string> record(std::int32_t channel, const std::string& options, int frames) {
        root().writeFile("applets/record.bsx",
                         R"({"name": "Record", "frameRate": 100, "processes": [)" +
                             dma("Gray16", 96, 64) + ", " + dma("RGB24", 96, 64) + ", " +
                             dma("Gray8", 96, 64) + "]}");
        const std::string folder = root().path("recorded/" + std::to_string(channel));
        setEnvironment("VAXO_ORVEX_APPLET_0", root().path("applets/record.bsx"));
        const int exitCode = ToolProcess::run(
            VAXO_HOST_TOOL_PATH,
            "--adapter " + ToolProcess::quoted(root().adapterPath()) + " --adapter-log " +
                ToolProcess::quoted(root().path("tool.log")) + " acquire --channel " +
                std::to_string(channel) + " --frames " + std::to_string(frames) +
                " --save-every 1 --no-progress --output " + ToolProcess::quoted(folder) + " " +
                options,
            {}, root().path("out.txt"), root().path("err.txt"));
        setEnvironment("VAXO_ORVEX_APPLET_0", root().path("applets/contract.bsx"));
        EXPECT_EQ(exitCode, 0) << readFile(root().path("err.txt"));
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // GetImage of the described image, as PNG samples the way the host tool saves it.
    std::vector<std::uint16_t> fetch(std::uint64_t handle, const csAIK_ImageAttributes& image,
                                     int rvFormat) {
        const auto memory = memoryFor(image);
        std::uint32_t result = 1;
        EXPECT_EQ(host->GetImage(errstr, handle, memory->data(), &result), 0) << errstr;
        const auto png =
            PixelLayout(image.pixelFormat, rvFormat).toPng(memory->data(), image.width, image.height);
        std::vector<std::uint16_t> samples;
        if (!png) return samples;
        for (std::size_t i = 0; i < png->samples.size(); i += png->bitDepth / 8) {
            samples.push_back(png->bitDepth == 16
                                  ? static_cast<std::uint16_t>(png->samples[i] << 8 |
                                                               png->samples[i + 1])
                                  : png->samples[i]);
        }
        return samples;
    }

    // The recorded picture's samples inside the played window.
    static std::vector<std::uint16_t> recorded(const std::string& file, const RoundTripCase& c) {
        const DecodedPng png = readPng(file);
        std::vector<std::uint16_t> samples;
        for (std::uint32_t y = c.yOffset; y < c.yOffset + c.height; ++y) {
            for (std::uint32_t x = c.xOffset; x < c.xOffset + c.width; ++x) {
                for (int channel = 0; channel < png.channels; ++channel) {
                    samples.push_back(png.at(x, y, channel));
                }
            }
        }
        return samples;
    }
};

TEST_P(PlaybackRoundTrip, PlayedFramesEqualTheRecordedPictures) {
    const RoundTripCase& c = GetParam();
    const std::string transformation = c.transformation;
    const std::string options =
        transformation == "NoTransformation" ? "" : "--transformation " + transformation;
    const std::vector<std::string> files = record(c.channel, options, 4);
    ASSERT_EQ(files.size(), 4u);

    const std::uint64_t handle = open(c.channel);
    for (const char* strategy : {"OldestFirstOverwrite", "NewestOnly", "OldestFirst"}) {
        SCOPED_TRACE(strategy);
        ASSERT_NO_FATAL_FAILURE(write(handle, "AcquisitionStrategy", strategy));
        ASSERT_NO_FATAL_FAILURE(write(handle, "Transformation", c.transformation));
        ASSERT_NO_FATAL_FAILURE(setUp(handle, c.width, c.height, c.xOffset, c.yOffset));
        ASSERT_NO_FATAL_FAILURE(start(handle));
        // One round through the folder and the first picture again.
        for (std::size_t n = 1; n <= files.size() + 1; ++n) {
            SCOPED_TRACE("frame " + std::to_string(n));
            ASSERT_NO_FATAL_FAILURE(frames(c.channel, 1));
            ASSERT_NO_FATAL_FAILURE(wait(handle));
            csAIK_ImageAttributes image{};
            ASSERT_NO_FATAL_FAILURE(describe(handle, image));
            ASSERT_EQ(image.width, c.width);
            ASSERT_EQ(image.height, c.height);
            EXPECT_TRUE(fetch(handle, image, c.rvFormat) ==
                        recorded(files[(n - 1) % files.size()], c))
                << "not the pixels of " << files[(n - 1) % files.size()];
        }
        ASSERT_NO_FATAL_FAILURE(stop(handle));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PlaybackRoundTrip,
    ::testing::Values(
        RoundTripCase{"Gray16WindowOfALargerImage", 0, RV_FORMAT_GRAY16, "NoTransformation", 64,
                      48, 16, 8},
        RoundTripCase{"Rgb24Planar", 1, RV_FORMAT_COL24, "RGB8PackedToPlanar", 96, 64, 0, 0},
        RoundTripCase{"Gray8", 2, RV_FORMAT_GRAY, "NoTransformation", 96, 64, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vaxo::test
