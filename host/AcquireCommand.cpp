/*
 * Runs one acquisition on an adapter channel and reports on it. run writes the requested features
 * and grabber parameters, sets the channel up, and reads back pixel format, frame rate, trigger
 * mode and timestamp frequency to derive an expected frame period. It also prepares the output and
 * report folders before starting. The loop polls integration, then attributes, then the image,
 * feeds each image to AcquisitionStatistics and saves every Nth one as a PNG, until an interrupt,
 * the frame target, the duration, a stall or a failure ends it. It then stops the channel, prints
 * the summary and writes the report before throwing the first recorded failure.
 */
#include "host/AcquireCommand.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iomanip>
#include <regex>
#include <sstream>

#include "host/AcquisitionReport.h"
#include "host/AcquisitionStatistics.h"
#include "host/AdapterCallFailed.h"
#include "host/HostChannel.h"
#include "host/PixelLayout.h"
#include "host/PngWriter.h"
#include "host/ProgressLine.h"

namespace {

using Clock = std::chrono::steady_clock;

// The frame-grabber library's time stamps when the channel does not say otherwise.
constexpr double kDefaultTicksPerSecond = 1e9;
// The trigger mode value treated as free running; only then does a frame rate yield an expected
// frame period.
constexpr int kFreeRun = 0;
constexpr std::uint64_t kDefaultFrames = 100;
// Image records reserved at most before the acquisition (32 bytes each).
constexpr std::uint64_t kMaxReservedImages = 1u << 22;

// Written only by the signal handler and read by the acquisition loop, hence volatile
// sig_atomic_t.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) { interrupted = 1; }

// Ctrl-C ends the acquisition cleanly, with its summary; the handler before is restored after.
class InterruptScope {
  public:
    // Clears the flag on entry, so an interrupt from before this scope does not end the new
    // acquisition at once.
    InterruptScope() : previous_(std::signal(SIGINT, onInterrupt)) { interrupted = 0; }
    ~InterruptScope() { std::signal(SIGINT, previous_); }

  private:
    void (*previous_)(int);
};

// OldestFirst's report of frames the library lost: the text says how many.
std::optional<std::uint64_t> lostReport(const std::string& text) {
    // regex_match must cover the whole text, so a message with anything before or after the count
    // is not taken as a loss report.
    static const std::regex pattern("^([0-9]+) images lost due buffer overflow$");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return std::nullopt;
    return std::stoull(match[1].str());
}

// A refused read gives the fallback instead of an exception, for values that are only shown in the
// summary.
std::string readOr(HostChannel& channel, const std::string& name, const std::string& fallback) {
    try {
        return channel.read(name);
    } catch (const AdapterCallFailed&) {
        return fallback;
    }
}

void writeFeature(HostChannel& channel, const std::string& name, const std::string& value) {
    try {
        channel.write(name, value);
    } catch (const AdapterCallFailed& failure) {
        // Turns an adapter refusal into a usage-level error that names the feature, the value and
        // the adapter's text.
        throw HostError(ExitCode::AdapterRefused,
                        "cannot set " + name + " to \"" + value + "\": " + failure.text());
    }
}

// A frame-grabber parameter, reached through the channel's parameter-by-name features.
void writeGrabberParameter(HostChannel& channel, const std::string& parameter,
                           const char* valueFeature, const std::string& value) {
    // Order matters: RvFeatureKey selects the grabber parameter, and the following value-feature
    // write applies to it.
    writeFeature(channel, "RvFeatureKey", parameter);
    writeFeature(channel, valueFeature, value);
}

std::optional<std::string> readGrabberParameter(HostChannel& channel, const std::string& parameter,
                                                const char* valueFeature) {
    // Either a refused key write or a refused read gives nullopt, so callers treat the parameter
    // as unknown.
    try {
        channel.write("RvFeatureKey", parameter);
        return channel.read(valueFeature);
    } catch (const AdapterCallFailed&) {
        return std::nullopt;
    }
}

std::optional<double> number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    try {
        std::size_t used = 0;
        // stod takes a leading number and ignores the rest, so "25.5 Hz" gives 25.5; text without
        // a number throws and gives nullopt.
        const double value = std::stod(*text, &used);
        if (used == 0) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string pictureFile(std::uint64_t sequence) {
    std::ostringstream name;
    // Zero-padded to six digits, e.g. sequence 7 gives frame-000007.png; larger numbers just widen
    // the name.
    name << "frame-" << std::setw(6) << std::setfill('0') << sequence << ".png";
    return name.str();
}

}  // namespace

int AcquireCommand::grabberFormatNumber(const std::string& text) {
    // Names are tried first; otherwise the whole text must be a positive integer, so "7" gives 7
    // while "7x" and "0" fall through to the usage error.
    static const std::pair<const char*, int> kFormats[] = {
        {"Gray16", 1}, {"RGB24", 2}, {"Gray8", 3}, {"RGBA32", 4}, {"RGB30", 5}, {"RGB48", 6}};
    for (const auto& [name, value] : kFormats) {
        if (text == name) return value;
    }
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value > 0) return value;
    } catch (const std::exception&) {
    }
    throw HostError(ExitCode::BadUsage,
                    "unknown pixel format \"" + text +
                        "\": use Gray8, Gray16, RGB24, RGBA32, RGB30, RGB48 or a format number");
}

void AcquireCommand::run(AdapterLibrary& adapter, const Options& options, std::ostream& out,
                         std::ostream& progressOut, bool progressIsTerminal) {
    // All feature writes below go through this channel, before setup makes the buffers.
    HostChannel channel(adapter, options.channel);
    channel.requireUsable();

    // Everything is set before SetupCommonParams, which makes the buffers: a port starts without.
    if (options.strategy) writeFeature(channel, "AcquisitionStrategy", *options.strategy);
    if (options.transformation) writeFeature(channel, "Transformation", *options.transformation);
    if (options.bufferCount) writeFeature(channel, "BufferCount", *options.bufferCount);
    if (options.pixelFormat) {
        writeGrabberParameter(channel, "PixelFormat", "RvIntValue",
                              std::to_string(grabberFormatNumber(*options.pixelFormat)));
    }
    if (options.frameRate) {
        std::ostringstream rate;
        rate << *options.frameRate;
        writeGrabberParameter(channel, "FrameRate", "RvFloatValue", rate.str());
    }
    for (const std::string& setting : options.settings) {
        const std::size_t equals = setting.find('=');
        // An entry with no '=' or with nothing before it is a usage error; "Gain=" is accepted and
        // writes an empty value.
        if (equals == std::string::npos || equals == 0) {
            throw HostError(ExitCode::BadUsage, "--set takes NAME=VALUE, not \"" + setting + "\"");
        }
        writeFeature(channel, setting.substr(0, equals), setting.substr(equals + 1));
    }

    // Without an explicit size the channel's current width and height are used.
    const std::uint32_t width = options.width.value_or(channel.width());
    const std::uint32_t height = options.height.value_or(channel.height());
    try {
        channel.setup(width, height, options.xOffset, options.yOffset);
    } catch (const AdapterCallFailed& failure) {
        throw HostError(ExitCode::AdapterRefused,
                        "cannot set the channel up for " + std::to_string(width) + " x " +
                            std::to_string(height) + ": " + failure.text());
    }

    // What the summary and the picture decoding need to know of the channel; a runtime that
    // does not answer these leaves them unknown.
    const int grabberFormat = static_cast<int>(
        number(readGrabberParameter(channel, "PixelFormat", "RvIntValue")).value_or(0));
    const std::optional<double> frameRate =
        number(readGrabberParameter(channel, "FrameRate", "RvFloatValue"));
    const std::optional<double> triggerMode =
        number(readGrabberParameter(channel, "TriggerMode", "RvIntValue"));
    const double ticksPerSecond =
        number(readOr(channel, "TimestampFrequency", "")).value_or(kDefaultTicksPerSecond);
    std::optional<double> framePeriodTicks;
    // A period is derived only for a positive rate with free running or unknown trigger mode, e.g.
    // 1e9 ticks per second at 50 frames per second gives 2e7 ticks.
    if (frameRate && *frameRate > 0 && (!triggerMode || *triggerMode == kFreeRun)) {
        framePeriodTicks = ticksPerSecond / *frameRate;
    }

    AcquisitionSummary summary;
    summary.channelIndex = options.channel;
    summary.channelName = channel.name();
    summary.strategy = readOr(channel, "AcquisitionStrategy", "unknown");
    summary.transformation = readOr(channel, "Transformation", "unknown");
    summary.bufferCount = readOr(channel, "BufferCount", "unknown");
    summary.pictureNumbersFromPattern = options.pictureNumbers;
    summary.width = width;
    summary.height = height;
    summary.xOffset = options.xOffset;
    summary.yOffset = options.yOffset;

    // The output folder is created only when pictures are to be saved.
    if (options.saveEvery > 0) {
        std::error_code error;
        std::filesystem::create_directories(options.output, error);
        if (error) {
            throw HostError(ExitCode::OutputFailed,
                            "cannot create " + options.output + ": " + error.message());
        }
        summary.outputFolder = options.output;
    }

    if (!options.report.empty()) {
        // Found out now rather than after a long acquisition.
        const std::filesystem::path folder = std::filesystem::path(options.report).parent_path();
        std::error_code error;
        if (!folder.empty()) std::filesystem::create_directories(folder, error);
        if (error) {
            throw HostError(ExitCode::OutputFailed, "cannot create the folder of the report " +
                                                        options.report + ": " + error.message());
        }
    }

    // With neither a frame count nor a duration, 100 frames are taken; a duration alone leaves the
    // target 0, meaning no frame limit.
    const std::uint64_t frameTarget =
        options.frames == 0 && options.duration <= 0 ? kDefaultFrames : options.frames;
    AcquisitionStatistics statistics;
    // Records for the expected images up front: growing them copies every record so far.
    double expectedImages = static_cast<double>(frameTarget);
    if (frameTarget == 0 && framePeriodTicks) {
        // For a duration run the count is estimated from the period plus 16 spare, e.g. 10 s at
        // 2e7 ticks per frame with 1e9 ticks per second gives 516; the reserve is capped at 2^22
        // records.
        expectedImages = options.duration * ticksPerSecond / *framePeriodTicks + 16;
    }
    statistics.reserve(static_cast<std::size_t>(
        std::min(expectedImages, static_cast<double>(kMaxReservedImages))));
    std::optional<AcquisitionReport> report;
    if (!options.report.empty()) report.emplace();
    ProgressLine progress(progressOut, progressIsTerminal, options.progress);
    std::vector<std::uint8_t> memory;
    std::optional<csAIK_ImageAttributes> previous;
    std::optional<HostError> failure;
    bool unsavedLayoutNoted = false;

    // Installed just before start; its destructor restores the previous handler however run is
    // left.
    InterruptScope interruptScope;
    try {
        channel.start();
    } catch (const AdapterCallFailed& refusal) {
        throw HostError(
            ExitCode::AdapterRefused,
            "cannot start channel " + std::to_string(options.channel) + ": " + refusal.text());
    }
    // Timing starts after the channel has started; lastImage starts here too, so the stall check
    // also covers the first image.
    const Clock::time_point start = Clock::now();
    Clock::time_point lastImage = start;
    const auto stallTimeout = std::chrono::duration<double>(options.stallTimeout);

    // Each pass checks, in order, the interrupt, the frame target and the duration before polling
    // the channel.
    while (true) {
        if (interrupted) {
            summary.stopReason = "interrupted";
            break;
        }
        if (frameTarget > 0 && statistics.images() >= frameTarget) {
            summary.stopReason = "after " + std::to_string(frameTarget) + " frames";
            break;
        }
        if (options.duration > 0 &&
            std::chrono::duration<double>(Clock::now() - start).count() >= options.duration) {
            std::ostringstream reason;
            reason << "after " << options.duration << " s";
            summary.stopReason = reason.str();
            break;
        }
        try {
            if (channel.waitForIntegration() == HostChannel::Delivery::Pending) {
                // The stall time runs from the last delivered image, not from the start of the
                // loop.
                if (Clock::now() - lastImage > stallTimeout) {
                    std::ostringstream reason;
                    reason << "no image within " << options.stallTimeout << " s";
                    summary.stopReason = "stalled: " + reason.str();
                    failure.emplace(ExitCode::AcquisitionStalled,
                                    "channel " + std::to_string(options.channel) + " delivered " +
                                        reason.str());
                    break;
                }
                continue;
            }
            csAIK_ImageAttributes attributes{};
            bool stamped = true;
            try {
                // A pending answer restarts the pass, so the stop checks run again before the next
                // poll.
                if (channel.imageAttributes(attributes) == HostChannel::Delivery::Pending) {
                    continue;
                }
            } catch (const AdapterCallFailed& refusal) {
                // The library's loss report comes first; the image is still there.
                if (lostReport(refusal.text()) || !previous) throw;
                if (summary.attributeRefusals++ == 0)
                    summary.firstAttributeRefusal = refusal.text();
                attributes = *previous;
                stamped = false;
            }
            previous = attributes;
            const std::uint64_t needed =
                PixelLayout::hostMemoryBytes(attributes.width, attributes.height);
            // The buffer only grows, so a later smaller image reuses it.
            if (memory.size() < needed) memory.resize(needed);
            if (channel.image(memory.data()) == HostChannel::Delivery::Pending) continue;
            lastImage = Clock::now();
            const double arrival = std::chrono::duration<double>(lastImage - start).count();

            const PixelLayout layout(attributes.pixelFormat, grabberFormat);
            // Zero-based count of images recorded before this one.
            const std::uint64_t sequence = statistics.images();
            // The picture number is read from the pixels when asked for, otherwise the one-based
            // sequence.
            const std::uint64_t pictureNumber =
                options.pictureNumbers
                    ? layout.pictureNumber(memory.data(), attributes.width, attributes.height)
                    : sequence + 1;
            statistics.addImage(
                pictureNumber,
                stamped ? std::optional<std::uint64_t>(attributes.timestamp) : std::nullopt,
                layout.frameBytes(attributes.width, attributes.height), arrival);
            summary.width = attributes.width;
            summary.height = attributes.height;
            summary.pixelFormatCode = attributes.pixelFormat;
            summary.pixelFormatName = layout.name();

            // Saves images 0, N, 2N and so on, e.g. with N = 10 the files frame-000001.png and
            // frame-000011.png.
            if (options.saveEvery > 0 && sequence % options.saveEvery == 0) {
                if (auto png = layout.toPng(memory.data(), attributes.width, attributes.height)) {
                    const std::string file = pictureFile(sequence + 1);
                    PngWriter::write(options.output + "/" + file, *png);
                    summary.saved.push_back({file, pictureNumber});
                    if (report) report->addPicture(file, pictureNumber, *png);
                } else if (!unsavedLayoutNoted) {
                    progressOut << "pictures are not saved: pixel format code "
                                << attributes.pixelFormat << " has no known layout\n";
                    unsavedLayoutNoted = true;
                }
            }
            progress.update(statistics.images(), statistics.droppedByAdapter(),
                            statistics.reportedLoss());
        } catch (const AdapterCallFailed& refusal) {
            // A loss report adds the lost count with its time and the loop goes on; any other
            // refusal ends the acquisition.
            if (const auto lost = lostReport(refusal.text())) {
                statistics.addReportedLoss(
                    *lost, std::chrono::duration<double>(Clock::now() - start).count());
                continue;
            }
            summary.stopReason = std::string("failed: ") + refusal.what();
            failure.emplace(ExitCode::AdapterRefused, refusal.what());
            break;
        } catch (const HostError& error) {
            summary.stopReason = std::string("failed: ") + error.what();
            failure.emplace(error);
            break;
        }
    }
    // Measured before the channel is stopped, so stopping does not count towards the acquisition
    // time.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    progress.finish();
    try {
        channel.stop();
    } catch (const AdapterCallFailed& refusal) {
        // A stop refusal is kept only when nothing failed earlier; the first failure is the one
        // thrown.
        if (!failure) failure.emplace(ExitCode::AdapterRefused, refusal.what());
    }

    statistics.summarize(summary, seconds, ticksPerSecond, framePeriodTicks);
    if (options.json) {
        out << summary.toJson().dump(2) << "\n";
    } else {
        summary.writeText(out);
    }
    out.flush();
    // The report is written even after a failure; its own error then only goes to the progress
    // output.
    if (report) {
        try {
            report->write(options.report, summary,
                          statistics.series(seconds, ticksPerSecond, framePeriodTicks,
                                            options.pictureNumbers));
        } catch (const HostError& error) {
            if (failure) {
                progressOut << "vaxo-host: " << error.what() << "\n";
            } else {
                failure.emplace(error);
            }
        }
    }
    // Thrown last, so the summary and report are already out when the caller sees the failure.
    if (failure) throw *failure;
}
