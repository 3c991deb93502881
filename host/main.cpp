// vaxo-host: a stand-in for the machine-vision host. Loads the acquisition adapter library and
// drives it only through its fifteen exports: lists channels and features, reads, writes and
// executes features, and acquires images into PNG files with a summary of what was delivered.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>

#include "host/AcquireCommand.h"
#include "host/AdapterLibrary.h"
#include "host/ChannelsCommand.h"
#include "host/FeatureCommand.h"
#include "host/HostError.h"
#include "host/HostSystem.h"
#include "host/SimulatedDefaults.h"

namespace {

// The program description shown in the help output.
constexpr const char* kDescription =
    "vaxo-host: drives the acquisition adapter as the vision host does, through its exports only.\n"
    "By default it loads the adapter the build lays out in <build>/runtime/bin and, when no\n"
    "VAXO_ORVEX_APPLET_<n> is set, gives the simulated boards their default applets. For a real\n"
    "runtime, name the adapter in its bin folder with --adapter and set VAXO_ORVEX_APPLET_<n>.\n"
    "Exit codes: 0 done, 1 the adapter refused, 2 bad command line, 3 adapter not loadable,\n"
    "4 output (picture, folder, report) not writable, 5 acquisition stalled.";

// Options of the main command; they are first filled from environment defaults and then
// overwritten by the command line.
struct GlobalOptions {
    std::string adapter;
    std::string adapterLog;
    bool quietDefaults = false;
};

// The error_code overload reports a missing temporary folder instead of throwing, and /tmp is then
// used.
std::string defaultAdapterLog() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : folder) / "vaxo-host-adapter.log").string();
}

// Loads the adapter after the environment it reads at load time is in place.
std::unique_ptr<AdapterLibrary> loadAdapter(const GlobalOptions& options) {
    // The adapter's log dispatcher writes to standard error unless told otherwise; every image
    // not there yet is a record, so they go to a file.
    HostSystem::setVariable("QUELLOR_FILE", options.adapterLog);
    // apply sets applet variables only when the user set none; each line it returns is echoed to
    // standard error unless --quiet-defaults is given.
    for (const std::string& line : SimulatedDefaults::apply(options.adapter)) {
        if (!options.quietDefaults) std::cerr << "default configuration: " << line << "\n";
    }
    // The library is constructed only after the log variable and any applet variables are set in
    // the process environment.
    return std::make_unique<AdapterLibrary>(options.adapter);
}

void addChannelOption(CLI::App& command, int& channel) {
    // The value must be zero or more, and the help text shows the default.
    command.add_option("-c,--channel", channel, "channel index, from 0 (see `channels`)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(kDescription, "vaxo-host");
    // With 1, CLI11 requires exactly one subcommand, so only one branch of the dispatch below can
    // run.
    app.require_subcommand(1);
    // Lets options of the main command, such as --adapter, also appear after the subcommand name.
    app.fallthrough();
    GlobalOptions global;
    // The environment value becomes the default, so --adapter beats VAXO_HOST_ADAPTER, which beats
    // the built-in path.
    global.adapter =
        HostSystem::variable("VAXO_HOST_ADAPTER").value_or(SimulatedDefaults::adapterPath());
    // loadAdapter writes the chosen value back into QUELLOR_FILE, so a command-line value replaces
    // the inherited one.
    global.adapterLog = HostSystem::variable("QUELLOR_FILE").value_or(defaultAdapterLog());
    app.add_option("--adapter", global.adapter,
                   "adapter library to load (also VAXO_HOST_ADAPTER); default: the build's "
                   "runtime/bin/" +
                       HostSystem::sharedLibraryFileName("VaxoOrvexAdapter") + " beside this tool")
        ->capture_default_str();
    app.add_option("--adapter-log", global.adapterLog,
                   "file the adapter's log records go to (QUELLOR_FILE)")
        ->capture_default_str();
    app.add_flag("-q,--quiet-defaults", global.quietDefaults,
                 "do not print the default configuration's applet variables");

    CLI::App* channels = app.add_subcommand("channels", "list every channel the adapter offers");
    ChannelsCommand::Options channelsOptions;
    channels->add_flag("--json", channelsOptions.json, "print the list as JSON");

    // features, get, set and exec all bind this one variable; only one of them is parsed, so they
    // never clash. acquire binds its own field instead.
    int channel = 0;
    CLI::App* features =
        app.add_subcommand("features", "list a channel's features with type, access and value");
    addChannelOption(*features, channel);

    // Shared by get, set and exec in the same way as the channel.
    std::string featureName;
    std::string featureValue;
    CLI::App* get = app.add_subcommand("get", "read one feature");
    addChannelOption(*get, channel);
    get->add_option("name", featureName, "feature name")->required();

    CLI::App* set = app.add_subcommand("set", "write one feature and read it back");
    addChannelOption(*set, channel);
    set->add_option("name", featureName, "feature name")->required();
    set->add_option("value", featureValue, "value text")->required();

    CLI::App* exec = app.add_subcommand("exec", "execute one command feature");
    addChannelOption(*exec, channel);
    exec->add_option("name", featureName, "feature name")->required();

    AcquireCommand::Options acquire;
    CLI::App* acquireCommand =
        app.add_subcommand("acquire", "acquire images, save every k-th as PNG, print a summary");
    addChannelOption(*acquireCommand, acquire.channel);
    acquireCommand->add_option("-n,--frames", acquire.frames,
                               "images to fetch (default 100 when no --duration)");
    acquireCommand->add_option("-d,--duration", acquire.duration, "seconds to acquire")
        ->check(CLI::PositiveNumber);
    acquireCommand->add_option("--width", acquire.width, "image width (default: the channel's)");
    acquireCommand->add_option("--height", acquire.height, "image height (default: the channel's)");
    acquireCommand->add_option("--x-offset", acquire.xOffset, "left edge of the image window")
        ->capture_default_str();
    acquireCommand->add_option("--y-offset", acquire.yOffset, "top edge of the image window")
        ->capture_default_str();
    acquireCommand->add_option("-b,--buffers", acquire.bufferCount,
                               "DMA buffers (feature BufferCount)");
    acquireCommand
        ->add_option("-s,--strategy", acquire.strategy, "buffer handling (AcquisitionStrategy)")
        ->check(CLI::IsMember({"OldestFirstOverwrite", "NewestOnly", "OldestFirst"}));
    acquireCommand
        ->add_option("-t,--transformation", acquire.transformation,
                     "pixel transformation (Transformation)")
        ->check(CLI::IsMember({"NoTransformation", "RGB8PackedToPlanar"}));
    acquireCommand->add_option("--pixel-format", acquire.pixelFormat,
                               "frame-grabber pixel format: Gray8, Gray16, RGB24, RGBA32, "
                               "RGB30, RGB48 or its number (parameter PixelFormat)");
    acquireCommand
        ->add_option("--frame-rate", acquire.frameRate,
                     "frames per second of a free-running channel (parameter FrameRate)")
        ->check(CLI::NonNegativeNumber);
    // With extra arguments disallowed, each --set takes exactly one NAME=VALUE, and repeating the
    // option collects them in order.
    acquireCommand
        ->add_option("--set", acquire.settings,
                     "NAME=VALUE: write a feature before set-up; repeatable, in order")
        ->allow_extra_args(false);
    acquireCommand
        ->add_option("-k,--save-every", acquire.saveEvery,
                     "save the first image and every k-th after it as PNG (0: none)")
        ->capture_default_str();
    acquireCommand->add_option("-o,--output", acquire.output, "folder for the PNG files")
        ->capture_default_str();
    acquireCommand
        ->add_option("--report", acquire.report,
                     "after the summary, write a self-contained HTML page of the acquisition to "
                     "FILE (.html): set-up, summary, saved pictures, plots of the frame intervals, "
                     "the losses by cause and the frames per second")
        ->type_name("FILE");
    // Kept apart from the options and turned into acquire.json only after parsing.
    std::string summaryFormat = "text";
    acquireCommand->add_option("--summary", summaryFormat, "summary format")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    acquireCommand
        ->add_option("--stall-timeout", acquire.stallTimeout,
                     "seconds without an image after which the acquisition gives up")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    // Both negative flags are inverted into acquire's fields just before the acquisition runs.
    bool noProgress = false;
    acquireCommand->add_flag("--no-progress", noProgress, "print no progress while acquiring");
    bool noPictureNumbers = false;
    acquireCommand->add_flag("--no-picture-numbers", noPictureNumbers,
                             "the first 8 bytes of an image are pixels, not the simulator's "
                             "picture number (a real runtime)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // A help request prints the help through app.exit and returns CLI11's status for it.
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        // Other parse errors still print their message through app.exit, but the tool returns its
        // own BadUsage code in place of CLI11's.
        app.exit(error);
        return static_cast<int>(ExitCode::BadUsage);
    }

    try {
        // The adapter is loaded before dispatch, whichever subcommand was given, so a load failure
        // ends the run before any command starts.
        std::unique_ptr<AdapterLibrary> adapter = loadAdapter(global);
        if (channels->parsed()) {
            ChannelsCommand::run(*adapter, channelsOptions, std::cout);
        } else if (features->parsed()) {
            FeatureCommand::list(*adapter, channel, std::cout);
        } else if (get->parsed()) {
            FeatureCommand::get(*adapter, channel, featureName, std::cout);
        } else if (set->parsed()) {
            FeatureCommand::set(*adapter, channel, featureName, featureValue, std::cout);
        } else if (exec->parsed()) {
            FeatureCommand::exec(*adapter, channel, featureName, std::cout);
        } else if (acquireCommand->parsed()) {
            acquire.json = summaryFormat == "json";
            acquire.progress = !noProgress;
            acquire.pictureNumbers = !noPictureNumbers;
            // The summary goes to standard output; the error stream and whether it is a terminal
            // are passed on as well.
            AcquireCommand::run(*adapter, acquire, std::cout, std::cerr,
                                HostSystem::standardErrorIsTerminal());
        }
    } catch (const HostError& error) {
        std::cerr << "vaxo-host: " << error.what() << "\n";
        // A HostError carries its own exit code, and that code becomes the process status.
        return static_cast<int>(error.code());
    } catch (const std::exception& error) {
        std::cerr << "vaxo-host: unexpected failure: " << error.what() << "\n";
        // Any other exception is reported as unexpected and mapped to AdapterRefused.
        return static_cast<int>(ExitCode::AdapterRefused);
    }
    return static_cast<int>(ExitCode::Success);
}
