#include "adapter/ChannelRegistry.h"

#include <iterator>
#include <stdexcept>

#include "adapter/BoardContainer.h"
#include "adapter/VideoChannel.h"
#include "errors/AIKException.h"
#include "rvlib/RvLibrary.h"

ChannelRegistry::ChannelRegistry() { Rv_InitLibraries(nullptr); }

ChannelRegistry::~ChannelRegistry() {
    // Every board and channel goes before the library's state they use.
    boards_.reset();
    Rv_FreeLibraries();
}

void ChannelRegistry::populate() {
    boards_ = BoardContainer::create();
    for (const auto& channel : boards_->enumerate()) add(channel);
}

std::uint64_t ChannelRegistry::add(const std::shared_ptr<VideoChannel>& channel) {
    const std::uint64_t handle = ++lastHandle_;
    channels_[handle] = channel;
    return handle;
}

std::map<std::uint64_t, std::weak_ptr<VideoChannel>>::const_iterator ChannelRegistry::entryAt(
    std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= channels_.size()) {
        throw std::runtime_error("index is not valid");
    }
    return std::next(channels_.begin(), index);
}

std::shared_ptr<VideoChannel> ChannelRegistry::channelAt(std::int32_t index) const {
    return entryAt(index)->second.lock();
}

std::uint64_t ChannelRegistry::handleAt(std::int32_t index) const { return entryAt(index)->first; }

std::shared_ptr<VideoChannel> ChannelRegistry::open(std::uint64_t handle) {
    if (openChannels_.count(handle) != 0) throw AIKException("Handle already exists");
    auto registered = channels_.find(handle);
    if (registered == channels_.end()) throw AIKException("Channel does not exits");
    openChannels_[handle] = registered->second;
    return registered->second.lock();
}

std::shared_ptr<VideoChannel> ChannelRegistry::lookup(std::uint64_t handle) const {
    std::shared_ptr<VideoChannel> channel = findOpen(handle);
    if (!channel) throw AIKException("Invalid channelID");
    return channel;
}

std::shared_ptr<VideoChannel> ChannelRegistry::findOpen(std::uint64_t handle) const {
    auto found = openChannels_.find(handle);
    // A channel whose owner is gone cannot be driven any more.
    return found == openChannels_.end() ? nullptr : found->second.lock();
}

bool ChannelRegistry::close(std::uint64_t handle) { return openChannels_.erase(handle) != 0; }

std::size_t ChannelRegistry::openCount() const { return openChannels_.size(); }
