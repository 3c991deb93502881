#include "tests/support/TempRuntimeRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/ModulePath.h"
#include "platform/RuntimeRoot.h"

namespace fs = std::filesystem;

namespace vaxo::test {

TempRuntimeRoot::TempRuntimeRoot(const Contents& contents) {
    std::string pattern = (fs::temp_directory_path() / "vaxo-root-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(bin());
    if (contents.adapter) {
        adapterPath_ = root_ + "/" + contents.adapterFolder + "/libVaxoOrvexAdapter.so";
        copyIn(builtAdapter(), contents.adapterFolder + "/libVaxoOrvexAdapter.so");
    }
    if (contents.quellor) copyIn(builtQuellor(), "bin/libquellor.so");
    if (contents.rvlib) copyIn(builtRvlib(), "bin/librvlib5.so");
}

TempRuntimeRoot::~TempRuntimeRoot() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TempRuntimeRoot::copyIn(const std::string& source,
                             const std::string& relativeDestination) const {
    fs::path destination = fs::path(root_) / relativeDestination;
    fs::create_directories(destination.parent_path());
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing);
}

void TempRuntimeRoot::writeFile(const std::string& relativePath, const std::string& content) const {
    fs::path destination = fs::path(root_) / relativePath;
    fs::create_directories(destination.parent_path());
    std::ofstream(destination) << content;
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
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace vaxo::test
