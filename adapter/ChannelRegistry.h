#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class BoardContainer;
class VideoChannel;

// Numbers the channels 1, 2, 3, ... in registration order and records which of them the host
// holds open. Holds channels weakly; the board set owns them. Owned by the adapter's session:
// channels are only added before the session is published, opened and closed under the
// session's lock, and found by every export without a lock.
class ChannelRegistry {
  public:
    // Initialises the frame-grabber library; the registry starts empty.
    ChannelRegistry();
    // Deletes the board set with every board and channel, then frees the frame-grabber
    // library's state.
    ~ChannelRegistry();
    ChannelRegistry(const ChannelRegistry&) = delete;
    ChannelRegistry& operator=(const ChannelRegistry&) = delete;

    std::uint64_t add(const std::shared_ptr<VideoChannel>& channel);
    std::shared_ptr<VideoChannel> channelAt(std::int32_t index) const;
    std::uint64_t handleAt(std::int32_t index) const;
    std::shared_ptr<VideoChannel> open(std::uint64_t handle);
    // The open channel of a handle; "Invalid channelID" when it is not open or its owner is
    // gone.
    std::shared_ptr<VideoChannel> lookup(std::uint64_t handle) const;
    // The same without the failure or a reference count: null for a handle lookup() refuses.
    // Any thread. The channel lives while its owner keeps it, which for the registry's own
    // board set is the registry's whole life.
    VideoChannel* findOpen(std::uint64_t handle) const;
    // Whether the handle was open.
    bool close(std::uint64_t handle);
    std::size_t openCount() const;
    std::size_t channelCount() const { return channels_.size(); }

    // Makes the board set and registers its channels.
    void populate();

  private:
    struct Entry {
        std::weak_ptr<VideoChannel> channel;
        VideoChannel* pointer = nullptr;  // the same channel, for findOpen
        std::atomic<bool> open{false};
    };
    // The entry of a handle, or null.
    Entry* entryOf(std::uint64_t handle) const;
    // The entry of an open handle, or null.
    const Entry* openEntry(std::uint64_t handle) const;
    const Entry& entryAt(std::int32_t index) const;

    std::shared_ptr<BoardContainer> boards_;  // owns every board and channel
    // In registration order: handle n is entry n - 1.
    std::vector<std::unique_ptr<Entry>> channels_;
    std::size_t openCount_ = 0;
};
