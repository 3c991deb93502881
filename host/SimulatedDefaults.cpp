#include "host/SimulatedDefaults.h"

#include <filesystem>

#include "host/HostEnvironment.h"

namespace {

constexpr const char* kAppletVariable = "VAXO_ORVEX_APPLET_";
constexpr int kBoardIndices = 8;

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string SimulatedDefaults::adapterPath() {
    const std::filesystem::path path = std::filesystem::path(HostEnvironment::executableFolder()) /
                                       ".." / "runtime" / "bin" / "libVaxoOrvexAdapter.so";
    return path.lexically_normal().string();
}

std::vector<std::string> SimulatedDefaults::apply(const std::string& adapterPath) {
    for (int board = 0; board < kBoardIndices; ++board) {
        if (HostEnvironment::variable(kAppletVariable + std::to_string(board))) return {};
    }
    // The adapter's runtime root is the parent of the bin folder it lies in.
    const std::string root = parentFolder(parentFolder(adapterPath));
    const bool simulated = HostEnvironment::isRegularFile(root + "/share/rvsim/boards.json") ||
                           HostEnvironment::variable("RVSIM_CONFIG").has_value();
    if (!simulated) return {};

    const std::string applets = root + "/applets/";
    const std::pair<int, std::string> defaults[] = {
        {0, applets + "DualAreaGray.bsx"},
        {1, applets + "AreaRgbFreeRun.bsx"},
        {2, applets + "MissingApplet.bsx"},
    };
    std::vector<std::string> lines;
    for (const auto& [board, applet] : defaults) {
        const std::string name = kAppletVariable + std::to_string(board);
        HostEnvironment::setVariable(name, applet);
        lines.push_back(name + "=" + applet);
    }
    return lines;
}
