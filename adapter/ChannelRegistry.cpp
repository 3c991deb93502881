#include "adapter/ChannelRegistry.h"

#include <iterator>
#include <stdexcept>

#include "adapter/BoardContainer.h"
#include "adapter/VideoChannel.h"
#include "errors/AIKException.h"
#include "rvlib/RvLibrary.h"

namespace {
ChannelRegistry* currentRegistry = nullptr;
}  // namespace

bool ChannelRegistry::exists() { return currentRegistry != nullptr; }

ChannelRegistry& ChannelRegistry::instance() {
    if (currentRegistry == nullptr) {
        Rv_InitLibraries(nullptr);
        currentRegistry = new ChannelRegistry();
    }
    return *currentRegistry;
}

void ChannelRegistry::destroy() {
    if (currentRegistry == nullptr) return;
    delete currentRegistry;
    currentRegistry = nullptr;
    Rv_FreeLibraries();
}

ChannelRegistry& ChannelRegistry::populated() {
    if (currentRegistry != nullptr) return *currentRegistry;
    ChannelRegistry& registry = instance();
    try {
        registry.populate();
    } catch (...) {
        destroy();
        throw;
    }
    return registry;
}

ChannelRegistry::~ChannelRegistry() = default;

void ChannelRegistry::populate() {
    boards_ = BoardContainer::create();
    for (const auto& channel : boards_->enumerate()) add(channel);
}

std::shared_ptr<VideoChannel> ChannelRegistry::lookupOpen(std::uint64_t handle) {
    if (currentRegistry == nullptr) throw AIKException("Invalid channelID");
    return currentRegistry->lookup(handle);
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
    auto found = openChannels_.find(handle);
    if (found == openChannels_.end()) throw AIKException("Invalid channelID");
    std::shared_ptr<VideoChannel> channel = found->second.lock();
    // A channel whose owner is gone cannot be driven any more.
    if (!channel) throw AIKException("Invalid channelID");
    return channel;
}

void ChannelRegistry::close(std::uint64_t handle) { openChannels_.erase(handle); }

std::size_t ChannelRegistry::openCount() const { return openChannels_.size(); }
