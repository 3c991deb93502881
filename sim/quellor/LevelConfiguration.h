#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellor {

// Per-logger thresholds from a text such as "vaxo.Orvex.*=1,vaxo.Orvex.DmaPort=5": each entry is
// an exact logger name or a prefix ending in '*'; the longest matching pattern wins.
class LevelConfiguration {
  public:
    explicit LevelConfiguration(std::uint32_t defaultLevel) : defaultLevel_(defaultLevel) {}

    // Adds the entries of the text. A malformed entry, or one whose level is not a decimal
    // number from 0 to 4294967295, is skipped; the result holds one message per skipped entry.
    std::vector<std::string> parse(const std::string& text);
    // Adds one rule; later rules win ties with earlier ones.
    void add(std::string pattern, std::uint32_t level);
    std::uint32_t thresholdFor(const std::string& loggerName) const;

  private:
    struct Rule {
        std::string pattern;  // without the trailing '*'
        bool prefix;
        std::uint32_t level;
    };
    std::uint32_t defaultLevel_;
    std::vector<Rule> rules_;
};

}  // namespace quellor
