/*
 * Builds the board list and time-stamp frequency from the JSON text of the boards file, rejecting
 * bad entries with std::runtime_error. parse adds boards one at a time and calls board(index) on
 * the partly built list to catch a repeated index. Any JSON library exception, such as a syntax
 * error, a missing key or a wrong type, is rethrown as std::runtime_error with the same message,
 * so callers need to catch only one type.
 */
#include "sim/rvlib5/SimConfiguration.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sim/rvlib5/JsonInteger.h"

namespace rvsim {

SimConfiguration SimConfiguration::parse(const std::string& text) {
    SimConfiguration configuration;
    try {
        const nlohmann::json document = nlohmann::json::parse(text);
        configuration.timestampFrequency_ =
            jsonInteger(document, "timestampFrequency", kDefaultTimestampFrequency);
        // The field is unsigned, so zero is the only non-positive value it can hold.
        if (configuration.timestampFrequency_ == 0) {
            throw std::runtime_error("timestampFrequency must be positive");
        }
        // at() throws when "boards" is missing, so the key is required even for a machine without
        // boards.
        for (const auto& entry : document.at("boards")) {
            BoardDescription board;
            board.index = jsonInteger<int>(entry.at("index"), "index");
            board.type = jsonInteger<int>(entry.at("type"), "type");
            board.name = entry.at("name").get<std::string>();
            // A board without a shortName uses its full name.
            board.shortName = entry.value("shortName", board.name);
            board.information = entry.value("information", std::string());
            if (board.index < 0 || board.index > 7) {
                throw std::runtime_error("board index " + std::to_string(board.index) +
                                         " is not between 0 and 7");
            }
            if (board.type <= 0) throw std::runtime_error("board type must be positive");
            // Indexes are limited to 0 to 7 and must be unique, so the list never holds more than
            // eight boards.
            if (configuration.board(board.index) != nullptr) {
                throw std::runtime_error("board index " + std::to_string(board.index) +
                                         " appears twice");
            }
            configuration.boards_.push_back(board);
        }
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(error.what());
    }
    return configuration;
}

// The pointer points into boards_ and stays valid only while this configuration lives unchanged.
const BoardDescription* SimConfiguration::board(int index) const {
    for (const auto& board : boards_) {
        if (board.index == index) return &board;
    }
    return nullptr;
}

}  // namespace rvsim
