/*
 * Works out where the adapter library lies, relative to the executable's folder. apply sets the
 * applet variables of three boards, through HostSystem, unless the user set any or the adapter's
 * runtime shows no sign of the simulator. It returns each variable it set as NAME=path.
 */
#include "host/SimulatedDefaults.h"

#include <filesystem>

#include "host/HostSystem.h"

namespace {

constexpr const char* kAppletVariable = "VAXO_ORVEX_APPLET_";
// Any variable among indices 0 to 7 counts as a user configuration and makes apply change nothing.
constexpr int kBoardIndices = 8;

std::string parentFolder(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, which becomes the current folder.
    return parent.empty() ? "." : parent.string();
}

}  // namespace

std::string SimulatedDefaults::adapterPath() {
    const std::filesystem::path path = std::filesystem::path(HostSystem::executableFolder()) /
                                       ".." / "runtime" / "bin" /
                                       HostSystem::sharedLibraryFileName("VaxoOrvexAdapter");
    return path.lexically_normal().string();
}

std::vector<std::string> SimulatedDefaults::apply(const std::string& adapterPath) {
    for (int board = 0; board < kBoardIndices; ++board) {
        if (HostSystem::variable(kAppletVariable + std::to_string(board))) return {};
    }
    // The adapter's runtime root is the parent of the bin folder it lies in.
    const std::filesystem::path root = parentFolder(parentFolder(adapterPath));
    const bool simulated =
        HostSystem::isRegularFile((root / "share" / "rvsim" / "boards.json").string()) ||
        HostSystem::variable("RVSIM_CONFIG").has_value();
    if (!simulated) return {};

    // Each pair is a board index and an applet file name under <root>/applets.
    const std::pair<int, const char*> defaults[] = {
        {0, "DualAreaGray.bsx"},
        {1, "AreaRgbFreeRun.bsx"},
        {2, "MissingApplet.bsx"},
    };
    std::vector<std::string> lines;
    for (const auto& [board, file] : defaults) {
        const std::string applet = (root / "applets" / file).string();
        const std::string name = kAppletVariable + std::to_string(board);
        HostSystem::setVariable(name, applet);
        lines.push_back(name + "=" + applet);
    }
    return lines;
}
