#pragma once
// `vaxo-host acquire --report FILE`: one self-contained HTML page of an acquisition for a person
// diagnosing a line. It shows the set-up, the summary's figures, small copies of the saved
// pictures (PNG data: URIs), and inline SVG plots of the time-stamp intervals, the losses by cause
// and the images received in each second. The page loads nothing else and runs no script.

#include <cstdint>
#include <string>
#include <vector>

#include "host/AcquisitionSeries.h"
#include "host/AcquisitionSummary.h"
#include "host/PngImage.h"

class AcquisitionReport {
  public:
    static constexpr std::uint32_t kThumbnailWidth = 160;
    static constexpr std::uint32_t kThumbnailHeight = 120;
    // Pictures the page shows at most, spread evenly over those saved, which keeps it small.
    static constexpr std::size_t kMaxThumbnails = 12;

    // Keeps a small copy of a saved picture. Called in the acquisition loop after the picture
    // was written; only pictures the page may show are scaled down.
    void addPicture(const std::string& file, std::uint64_t pictureNumber, const PngImage& picture);

    std::string html(const AcquisitionSummary& summary, const AcquisitionSeries& series) const;
    // Writes the page. Throws HostError(OutputFailed) naming the file and the reason.
    void write(const std::string& path, const AcquisitionSummary& summary,
               const AcquisitionSeries& series) const;

    // The picture scaled down to fit `maxWidth` x `maxHeight` (never up), by the mean of the
    // pixels each one covers; 8 bits per sample, the channels kept.
    static PngImage thumbnail(const PngImage& picture, std::uint32_t maxWidth,
                              std::uint32_t maxHeight);

  private:
    struct Thumbnail {
        std::size_t index;  // among the pictures saved
        std::string file;
        std::uint64_t pictureNumber;
        PngImage image;
    };

    std::string thumbnailsSection(const AcquisitionSummary& summary) const;

    std::vector<Thumbnail> thumbnails_;
    std::size_t picturesSeen_ = 0;
    std::size_t stride_ = 1;  // every stride-th picture saved is kept
};
