/*
 * Numbers channels from 1 in the order they were added and tracks which ones are open. Entries are
 * only appended, so handle h is always entry h-1. Channels are held weakly, with a raw pointer
 * kept beside each one, and the board container that owns them lives until the destructor.
 */
#include "adapter/ChannelRegistry.h"

#include <stdexcept>

#include "adapter/BoardContainer.h"
#include "adapter/VideoChannel.h"
#include "errors/AIKException.h"
#include "rvlib/RvLibrary.h"

// Initialises the library for this registry; the destructor frees it after the boards.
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
    auto entry = std::make_unique<Entry>();
    entry->channel = channel;
    entry->pointer = channel.get();
    channels_.push_back(std::move(entry));
    // The new entry's handle is its 1-based position: the first channel added gets 1.
    return channels_.size();
}

ChannelRegistry::Entry* ChannelRegistry::entryOf(std::uint64_t handle) const {
    // Handle 0 and handles past the last entry map to nothing; handle 3 is entry 2.
    if (handle == 0 || handle > channels_.size()) return nullptr;
    return channels_[handle - 1].get();
}

const ChannelRegistry::Entry& ChannelRegistry::entryAt(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= channels_.size()) {
        throw std::runtime_error("index is not valid");
    }
    return *channels_[static_cast<std::size_t>(index)];
}

std::shared_ptr<VideoChannel> ChannelRegistry::channelAt(std::int32_t index) const {
    return entryAt(index).channel.lock();
}

std::uint64_t ChannelRegistry::handleAt(std::int32_t index) const {
    // Called only to throw on a bad index; the handle is then index + 1.
    entryAt(index);
    return static_cast<std::uint64_t>(index) + 1;
}

std::shared_ptr<VideoChannel> ChannelRegistry::open(std::uint64_t handle) {
    Entry* entry = entryOf(handle);
    // Opening an open handle throws before the count changes, so openCount_ counts each open entry
    // once.
    if (entry != nullptr && entry->open.load()) throw AIKException("Handle already exists");
    if (entry == nullptr) throw AIKException("Channel does not exits");
    entry->open.store(true);
    ++openCount_;
    return entry->channel.lock();
}

const ChannelRegistry::Entry* ChannelRegistry::openEntry(std::uint64_t handle) const {
    const Entry* entry = entryOf(handle);
    return entry != nullptr && entry->open.load(std::memory_order_acquire) ? entry : nullptr;
}

std::shared_ptr<VideoChannel> ChannelRegistry::lookup(std::uint64_t handle) const {
    const Entry* entry = openEntry(handle);
    std::shared_ptr<VideoChannel> channel = entry != nullptr ? entry->channel.lock() : nullptr;
    if (!channel) throw AIKException("Invalid channelID");
    return channel;
}

VideoChannel* ChannelRegistry::findOpen(std::uint64_t handle) const {
    const Entry* entry = openEntry(handle);
    // A channel whose owner is gone cannot be driven any more.
    return entry != nullptr && !entry->channel.expired() ? entry->pointer : nullptr;
}

bool ChannelRegistry::close(std::uint64_t handle) {
    Entry* entry = entryOf(handle);
    // An unknown or already closed handle returns false and leaves the count as it is, so a second
    // close never lowers openCount_.
    if (entry == nullptr || !entry->open.load()) return false;
    entry->open.store(false);
    --openCount_;
    return true;
}

std::size_t ChannelRegistry::openCount() const { return openCount_; }
