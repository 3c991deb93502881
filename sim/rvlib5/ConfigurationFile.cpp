/*
 * Turns a JSON configuration text into a ConfigurationFile. load() reads the file and passes its
 * content and folder to parse(). parse() resolves the applet path and collects each entry of the
 * optional values array. Every read failure and every JSON failure surfaces as
 * RvError(RV_ERR_INVALID_APPLET), so callers see a single error code.
 */
#include "sim/rvlib5/ConfigurationFile.h"

#include <nlohmann/json.hpp>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/JsonInteger.h"
#include "sim/rvlib5/RvError.h"
#include "sim/rvlib5/SystemServices.h"

namespace rvsim {

ConfigurationFile ConfigurationFile::load(const std::string& path) {
    std::string content;
    if (!SystemServices::readFile(path, content)) throw RvError(RV_ERR_INVALID_APPLET);
    return parse(content, SystemServices::folderOf(path));
}

ConfigurationFile ConfigurationFile::parse(const std::string& text, const std::string& folder) {
    ConfigurationFile configuration;
    try {
        const nlohmann::json document = nlohmann::json::parse(text);
        configuration.appletPath =
            SystemServices::pathInFolder(folder, document.at("applet").get<std::string>());
        // A document without a values key gives an empty list; the applet key, by contrast, is
        // required.
        for (const auto& entry : document.value("values", nlohmann::json::array())) {
            Value value;
            value.dma = jsonInteger(entry, "dma", 0u);
            value.name = entry.at("name").get<std::string>();
            const auto& given = entry.at("value");
            // A non-string value is kept as its JSON text, so the number 25 becomes the text 25
            // and true becomes true, ready to be written as text later.
            value.text = given.is_string() ? given.get<std::string>() : given.dump();
            configuration.values.push_back(value);
        }
    } catch (const nlohmann::json::exception&) {
        throw RvError(RV_ERR_INVALID_APPLET);
    } catch (const std::runtime_error&) {
        throw RvError(RV_ERR_INVALID_APPLET);
    }
    return configuration;
}

}  // namespace rvsim
