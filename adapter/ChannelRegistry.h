#pragma once

#include <cstdint>
#include <map>
#include <memory>

class BoardContainer;
class VideoChannel;

// Numbers the channels 1, 2, 3, ... in registration order and records which of them the host
// holds open. Holds channels weakly; the board set owns them. One process-wide instance, created
// by GetVideoChannel and destroyed when the last open channel is released; no lock, because the
// host never runs those two exports concurrently with any other.
class ChannelRegistry {
  public:
    static bool exists();
    // The registry, created (empty, after initialising the frame-grabber library) when none
    // exists.
    static ChannelRegistry& instance();
    // Deletes the registry with its board set, every board and channel, then frees the
    // frame-grabber library's state. Nothing when there is none.
    static void destroy();
    // The registry with every channel of a new board set registered in list order; created and
    // populated when none exists. A registry whose population failed is not left behind, so the
    // next call starts again.
    static ChannelRegistry& populated();
    // The open channel of a handle; "Invalid channelID" when it is not open or there is no
    // registry at all (no registry is created for a lookup).
    static std::shared_ptr<VideoChannel> lookupOpen(std::uint64_t handle);

    std::uint64_t add(const std::shared_ptr<VideoChannel>& channel);
    std::shared_ptr<VideoChannel> channelAt(std::int32_t index) const;
    std::uint64_t handleAt(std::int32_t index) const;
    std::shared_ptr<VideoChannel> open(std::uint64_t handle);
    std::shared_ptr<VideoChannel> lookup(std::uint64_t handle) const;
    void close(std::uint64_t handle);
    std::size_t openCount() const;
    std::size_t channelCount() const { return channels_.size(); }

    // Makes the board set and registers its channels.
    void populate();

  private:
    ChannelRegistry() = default;
    ~ChannelRegistry();
    std::map<std::uint64_t, std::weak_ptr<VideoChannel>>::const_iterator entryAt(
        std::int32_t index) const;

    std::shared_ptr<BoardContainer> boards_;  // owns every board and channel
    std::uint64_t lastHandle_ = 0;
    // Handles grow with registration, so the map's order is registration order.
    std::map<std::uint64_t, std::weak_ptr<VideoChannel>> channels_;
    std::map<std::uint64_t, std::weak_ptr<VideoChannel>> openChannels_;
};
