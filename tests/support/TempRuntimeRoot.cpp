#include "tests/support/TempRuntimeRoot.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/ModulePath.h"
#include "platform/RuntimeRoot.h"

namespace fs = std::filesystem;

namespace vaxo::test {

namespace {

// A folder of its own below the system's temporary folder: a random name, taken only when
// nothing of that name exists yet.
std::string makeTemporaryFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path parent = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "vaxo-root-" << std::hex << random();
        const fs::path folder = parent / name.str();
        if (fs::create_directory(folder)) return folder.string();
    }
    throw std::runtime_error("cannot create a temporary folder below " + parent.string());
}

}  // namespace

TempRuntimeRoot::TempRuntimeRoot(const Contents& contents) : root_(makeTemporaryFolder()) {
    fs::create_directories(bin());
    if (contents.adapter) {
        adapterPath_ = libraryPath("VaxoOrvexAdapter", contents.adapterFolder);
        // The adapter pins itself in the process, and the Windows loader answers a load of a
        // link to a file it holds with that module: every later root of the process would reach
        // the first root's adapter, its state and the root it found. The first root of a process
        // links; later ones (a test program run whole) copy, and those copies stay until the
        // folder of temporary files is cleared, as a loaded module cannot be removed.
        static std::atomic<int> adapterRoots{0};
        place(builtAdapter(), contents.adapterFolder + "/" + libraryFile("VaxoOrvexAdapter"),
              adapterRoots++ == 0);
    }
    if (contents.quellor) copyLibrary(builtQuellor(), "quellor");
    if (contents.rvlib) copyLibrary(builtRvlib(), "rvlib5");
}

TempRuntimeRoot::~TempRuntimeRoot() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string TempRuntimeRoot::path(const std::string& relativePath) const {
    return (fs::path(root_) / fs::path(relativePath).make_preferred()).string();
}

std::string TempRuntimeRoot::libraryFile(const std::string& baseName) {
#ifdef _WIN32
    return baseName + ".dll";
#else
    return "lib" + baseName + ".so";
#endif
}

std::string TempRuntimeRoot::libraryPath(const std::string& baseName,
                                         const std::string& folder) const {
    return path(folder + "/" + libraryFile(baseName));
}

void TempRuntimeRoot::copyLibrary(const std::string& source, const std::string& baseName) const {
    copyIn(source, "bin/" + libraryFile(baseName));
}

void TempRuntimeRoot::copyIn(const std::string& source,
                             const std::string& relativeDestination) const {
    place(source, relativeDestination, true);
}

void TempRuntimeRoot::place(const std::string& source, const std::string& relativeDestination,
                            bool mayLink) const {
    const fs::path destination = path(relativeDestination);
    fs::create_directories(destination.parent_path());
    std::error_code ignored;
    fs::remove(destination, ignored);
#ifdef _WIN32
    if (mayLink) {
        std::error_code notLinked;
        fs::create_hard_link(source, destination, notLinked);
        if (!notLinked) return;
    }
#else
    (void)mayLink;  // a copy everywhere else
#endif
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing);
}

void TempRuntimeRoot::writeFile(const std::string& relativePath, const std::string& content) const {
    const fs::path destination = path(relativePath);
    fs::create_directories(destination.parent_path());
    // A hard link from copyIn would otherwise carry the writing into the build's own file.
    std::error_code ignored;
    fs::remove(destination, ignored);
    std::ofstream(destination, std::ios::binary) << content;
}

std::string TempRuntimeRoot::builtAdapter() { return VAXO_TEST_ADAPTER_PATH; }
std::string TempRuntimeRoot::builtQuellor() { return VAXO_TEST_QUELLOR_PATH; }
std::string TempRuntimeRoot::builtRvlib() { return VAXO_TEST_RVLIB_PATH; }
std::string TempRuntimeRoot::simDataDir() { return VAXO_TEST_SIM_DATA_DIR; }

bool TempRuntimeRoot::executableImpliesRoot() {
    static const int here = 0;
    const auto module = templates::platform::modulePathOf(&here);
    return module && templates::platform::runtimeRootFromModulePath(*module).has_value();
}

std::string readFile(const std::string& path) {
    // Text mode: a record written as a line on Windows ends in "\r\n", read as "\n".
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace vaxo::test
