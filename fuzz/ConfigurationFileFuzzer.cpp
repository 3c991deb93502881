// The simulator's configuration file parser on arbitrary text: it either refuses the text with
// the library's invalid-applet error or names an applet and the values to apply.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/ConfigurationFile.h"
#include "sim/rvlib5/RvError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rvsim::ConfigurationFile configuration;
    try {
        configuration = rvsim::ConfigurationFile::parse(text, "/configurations");
    } catch (const rvsim::RvError& error) {
        if (error.code() != RV_ERR_INVALID_APPLET) std::abort();
        return 0;
    }
    // A relative applet path is resolved against the configuration's folder.
    if (configuration.appletPath.empty() || configuration.appletPath.front() != '/') std::abort();
    return 0;
}
