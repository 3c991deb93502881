// The simulator's boards file parser on arbitrary text: it either refuses the text with
// std::runtime_error or yields a machine whose boards keep the documented limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>

#include "sim/rvlib5/SimConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rvsim::SimConfiguration configuration;
    try {
        configuration = rvsim::SimConfiguration::parse(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (configuration.timestampFrequency() == 0) std::abort();
    std::set<int> indices;
    for (const auto& board : configuration.boards()) {
        if (board.index < 0 || board.index > 7 || board.type <= 0) std::abort();
        if (!indices.insert(board.index).second) std::abort();
        if (configuration.board(board.index) != &board) std::abort();
    }
    return 0;
}
