/*
 * Turns an applet file into an AppletDescription. load reads the file: a shared library image
 * yields its exported JSON description, or libraryDefault when it exports none, and any other
 * content is parsed as JSON text. parse reads the top-level settings, then each process and its
 * DMA channels through parseDma, parseImages and parseFormat. JSON library errors are rethrown as
 * std::runtime_error, and load turns any runtime_error into RvError(RV_ERR_INVALID_APPLET), so
 * callers of load see one error code.
 */
#include "sim/rvlib5/AppletDescription.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "sim/rvlib5/JsonInteger.h"
#include "sim/rvlib5/PixelFormat.h"
#include "sim/rvlib5/PlaybackFrames.h"
#include "sim/rvlib5/RvError.h"
#include "sim/rvlib5/SystemServices.h"

namespace rvsim {

namespace {

// A format may be given by name or as a number, and either form must name a known format.
int parseFormat(const nlohmann::json& value) {
    const int format = value.is_string() ? PixelFormat::fromName(value.get<std::string>())
                                         : jsonInteger<int>(value, "format");
    if (!PixelFormat::isKnown(format)) throw std::runtime_error("unknown pixel format");
    return format;
}

// "images": one path or an array of paths, each a file or a folder, relative to the
// description's folder.
std::string parseImages(const nlohmann::json& entry, const std::string& folder) {
    const auto found = entry.find("images");
    if (found == entry.end()) return std::string();
    // A single path is wrapped in a one-element array so both forms take the same loop; "a.png"
    // and ["a.png"] give the same result.
    const nlohmann::json list = found->is_array() ? *found : nlohmann::json::array({*found});
    std::string images;
    for (const auto& item : list) {
        const std::string path = item.get<std::string>();
        // Paths are joined with the separator, so a path holding it would read back as two
        // entries.
        if (path.empty() || path.find(PlaybackFrames::kSeparator) != std::string::npos) {
            throw std::runtime_error("an image path is empty or holds '|'");
        }
        if (!images.empty()) images += PlaybackFrames::kSeparator;
        // Each path is resolved against folder: ["x", "y"] in folder F gives pathInFolder(F, "x"),
        // the separator, then pathInFolder(F, "y").
        images += SystemServices::pathInFolder(folder, path);
    }
    // Reached with nothing collected only for an empty array.
    if (images.empty()) throw std::runtime_error("\"images\" names no image");
    return images;
}

DmaDescription parseDma(const nlohmann::json& entry, const std::string& folder) {
    DmaDescription dma;
    dma.images = parseImages(entry, folder);
    const auto pictureNumbers = entry.find("pictureNumbers");
    // true maps to 1 and false to 0; an absent key keeps -1.
    if (pictureNumbers != entry.end()) dma.pictureNumbers = pictureNumbers->get<bool>() ? 1 : 0;
    // The sensor limits are read before the geometry because the check below compares against
    // them.
    dma.maxWidth = jsonInteger(entry, "maxWidth", dma.maxWidth);
    dma.maxHeight = jsonInteger(entry, "maxHeight", dma.maxHeight);
    // width and height are required; at() throws a JSON exception when either is missing, which
    // parse converts.
    dma.geometry.width = jsonInteger<uint32_t>(entry.at("width"), "width");
    dma.geometry.height = jsonInteger<uint32_t>(entry.at("height"), "height");
    dma.geometry.xOffset = jsonInteger(entry, "xOffset", 0u);
    dma.geometry.yOffset = jsonInteger(entry, "yOffset", 0u);
    dma.geometry.format = parseFormat(entry.value("format", nlohmann::json("Gray8")));
    const FrameGeometry& g = dma.geometry;
    // Each value is checked against the sensor on its own: width 1 to maxWidth, xOffset 0 to
    // maxWidth - 1, and the same for height and yOffset.
    if (g.width == 0 || g.width > dma.maxWidth || g.height == 0 || g.height > dma.maxHeight ||
        g.xOffset >= dma.maxWidth || g.yOffset >= dma.maxHeight) {
        throw std::runtime_error("DMA geometry outside the sensor");
    }
    return dma;
}

}  // namespace

AppletDescription AppletDescription::parse(const std::string& text, const std::string& folder) {
    AppletDescription applet;
    try {
        const nlohmann::json document = nlohmann::json::parse(text);
        applet.name = document.value("name", std::string());
        applet.frameRate = document.value("frameRate", applet.frameRate);
        // A missing triggerMode means free-running; any other string is rejected rather than
        // defaulted.
        const std::string trigger = document.value("triggerMode", std::string("freeRun"));
        if (trigger == "freeRun") {
            applet.triggerMode = RVSIM_FREE_RUN;
        } else if (trigger == "software") {
            applet.triggerMode = RVSIM_SOFTWARE_TRIGGER;
        } else {
            throw std::runtime_error("triggerMode must be \"freeRun\" or \"software\"");
        }
        applet.lacksProcessCount = document.value("lacksProcessCount", false);
        applet.lacksDmaCount = document.value("lacksDmaCount", false);
        // at() throws when "processes" is missing; the exception is turned into a runtime_error
        // below.
        for (const auto& entry : document.at("processes")) {
            ProcessDescription process;
            process.cameraPorts = jsonInteger(entry, "cameraPorts", 1);
            if (process.cameraPorts < 0) throw std::runtime_error("negative camera port count");
            for (const auto& dma : entry.value("dmas", nlohmann::json::array())) {
                process.dmas.push_back(parseDma(dma, folder));
            }
            applet.processes.push_back(process);
        }
    } catch (const nlohmann::json::exception& error) {
        // Converted so that load, which catches only std::runtime_error, also catches JSON parse
        // and type errors.
        throw std::runtime_error(error.what());
    }
    // An empty "processes" array gets through the loop and is rejected here.
    if (applet.processes.empty()) throw std::runtime_error("an applet needs a process");
    // Written as a negated range so that NaN also fails.
    if (!(applet.frameRate >= 0.0 && applet.frameRate <= 1e6)) {
        throw std::runtime_error("frameRate outside 0 to 1000000");
    }
    return applet;
}

AppletDescription AppletDescription::libraryDefault() {
    AppletDescription applet;
    applet.name = "LibraryApplet";
    ProcessDescription process;
    DmaDescription dma;
    dma.geometry.width = 1024;
    dma.geometry.height = 1024;
    dma.geometry.format = RV_FORMAT_GRAY;
    process.dmas.push_back(dma);
    applet.processes.push_back(process);
    return applet;
}

AppletDescription AppletDescription::load(const std::string& path) {
    std::string content;
    // A file that cannot be read is reported as an invalid applet.
    if (!SystemServices::readFile(path, content)) throw RvError(RV_ERR_INVALID_APPLET);
    try {
        if (SystemServices::isSharedLibraryImage(content)) {
            std::string description;
            switch (SystemServices::appletLibraryDescription(path, description)) {
                case SystemServices::LibraryDescription::Exported:
                    return parse(description, SystemServices::folderOf(path));
                case SystemServices::LibraryDescription::None:
                    return libraryDefault();
                case SystemServices::LibraryDescription::NotLoadable:
                    throw RvError(RV_ERR_INVALID_APPLET);
            }
        }
        // Content that is not a library image is taken as a description file.
        return parse(content, SystemServices::folderOf(path));
    } catch (const std::runtime_error&) {
        throw RvError(RV_ERR_INVALID_APPLET);
    }
}

}  // namespace rvsim
