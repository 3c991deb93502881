#include "host/ChannelsCommand.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "host/AdapterCallFailed.h"
#include "host/HostChannel.h"

namespace {

// Far more channels than eight boards can carry; only a guard against an adapter that never
// stops answering.
constexpr int kChannelLimit = 4096;

}  // namespace

void ChannelsCommand::run(AdapterLibrary& adapter, const Options& options, std::ostream& out) {
    // All channels stay open until the end: releasing the last one would make the adapter tear
    // down and enumerate the boards again for the next.
    std::vector<std::unique_ptr<HostChannel>> channels;
    for (int index = 0; index < kChannelLimit; ++index) {
        try {
            channels.push_back(std::make_unique<HostChannel>(adapter, index));
        } catch (const AdapterCallFailed& failure) {
            if (index == 0) {
                throw HostError(ExitCode::AdapterRefused,
                                "the adapter offers no channel: " + failure.text());
            }
            break;
        }
    }

    nlohmann::json list = nlohmann::json::array();
    for (const auto& channel : channels) {
        nlohmann::json entry = {{"index", channel->index()},
                                {"name", channel->name()},
                                {"board", channel->boardInformation()},
                                {"width", channel->width()},
                                {"height", channel->height()},
                                {"failed", channel->failed()}};
        if (channel->failed()) entry["error"] = channel->failureText();
        list.push_back(entry);
    }
    if (options.json) {
        out << list.dump(2) << "\n";
        return;
    }
    out << list.size() << (list.size() == 1 ? " channel\n" : " channels\n");
    for (const auto& entry : list) {
        out << "  " << entry["index"].get<int>() << "  " << entry["name"].get<std::string>();
        if (entry["failed"].get<bool>()) {
            out << "\n       failed: " << entry["error"].get<std::string>() << "\n";
        } else {
            out << "  (" << entry["width"].get<unsigned>() << " x "
                << entry["height"].get<unsigned>() << ")\n";
        }
        const std::string board = entry["board"].get<std::string>();
        if (!board.empty()) out << "       board: " << board << "\n";
    }
}
