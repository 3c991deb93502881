#include "sim/quellor/LevelConfiguration.h"

#include <charconv>
#include <sstream>
#include <system_error>

namespace quellor {

namespace {
std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Why an entry cannot be used, or empty when it can; fills pattern and level when it can.
std::string readEntry(const std::string& entry, std::string& pattern, std::uint32_t& level) {
    const auto equals = entry.find('=');
    if (equals == std::string::npos) return "no '='";
    pattern = trim(entry.substr(0, equals));
    if (pattern.empty()) return "no logger name";
    const std::string digits = trim(entry.substr(equals + 1));
    if (digits.empty()) return "no level";
    // Digits only: from_chars alone would take a leading '-' and stop at the first non-digit.
    if (digits.find_first_not_of("0123456789") != std::string::npos) {
        return "the level is not a decimal number";
    }
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, level);
    if (error == std::errc::result_out_of_range) return "the level is out of range";
    if (error != std::errc() || stop != end) return "the level is not a decimal number";
    return {};
}
}  // namespace

std::vector<std::string> LevelConfiguration::parse(const std::string& text) {
    std::vector<std::string> skipped;
    std::stringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        if (trim(entry).empty()) continue;  // "a=1,,b=2" or a trailing comma: nothing to say
        std::string pattern;
        std::uint32_t level = 0;
        const std::string problem = readEntry(entry, pattern, level);
        if (problem.empty()) {
            add(pattern, level);
        } else {
            skipped.push_back("entry '" + trim(entry) + "' skipped: " + problem);
        }
    }
    return skipped;
}

void LevelConfiguration::add(std::string pattern, std::uint32_t level) {
    const bool prefix = !pattern.empty() && pattern.back() == '*';
    if (prefix) pattern.pop_back();
    rules_.push_back({std::move(pattern), prefix, level});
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
