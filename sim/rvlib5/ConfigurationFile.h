#pragma once

#include <string>
#include <vector>

namespace rvsim {

// A configuration file (loaded with Rv_InitConfigEx): the applet to load and parameter values
// to apply on top of the applet's own, as JSON.
struct ConfigurationFile {
    struct Value {
        unsigned int dma = 0;
        std::string name;  // parameter name, as for Rv_getParameterIdByName
        std::string text;  // value as text, as Rv_getParameterPropertyEx writes it
    };

    std::string appletPath;  // resolved against the configuration file's folder
    std::vector<Value> values;

    // Reads the file; throws RvError(RV_ERR_INVALID_APPLET) when it is missing or malformed.
    static ConfigurationFile load(const std::string& path);
    // Parses the file's text; a relative applet path is resolved against `folder`. Throws
    // RvError(RV_ERR_INVALID_APPLET) when the text is malformed.
    static ConfigurationFile parse(const std::string& text, const std::string& folder);
};

}  // namespace rvsim
