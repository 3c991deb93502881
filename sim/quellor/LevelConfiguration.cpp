#include "sim/quellor/LevelConfiguration.h"

#include <sstream>

namespace quellor {

namespace {
std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}
}  // namespace

void LevelConfiguration::parse(const std::string& text) {
    std::stringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        const auto equals = entry.find('=');
        if (equals == std::string::npos) continue;
        std::string pattern = trim(entry.substr(0, equals));
        const std::string level = trim(entry.substr(equals + 1));
        if (pattern.empty() || level.empty() ||
            level.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const bool prefix = pattern.back() == '*';
        if (prefix) pattern.pop_back();
        rules_.push_back({pattern, prefix, static_cast<std::uint32_t>(std::stoul(level))});
    }
}

std::uint32_t LevelConfiguration::thresholdFor(const std::string& loggerName) const {
    std::uint32_t level = defaultLevel_;
    std::size_t bestLength = 0;
    bool matched = false;
    for (const Rule& rule : rules_) {
        const bool matches = rule.prefix
                                 ? loggerName.compare(0, rule.pattern.size(), rule.pattern) == 0
                                 : loggerName == rule.pattern;
        // An exact rule beats a prefix rule of the same length; later rules win ties.
        const std::size_t length = rule.pattern.size() + (rule.prefix ? 0 : 1);
        if (matches && (!matched || length >= bestLength)) {
            level = rule.level;
            bestLength = length;
            matched = true;
        }
    }
    return level;
}

}  // namespace quellor
