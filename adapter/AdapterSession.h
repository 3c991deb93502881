#pragma once

#include <cstdint>
#include <memory>

#include "adapter/ChannelRegistry.h"
#include "adapter/LogWrap.h"

class VideoChannel;
namespace vaxo::tools::logging {
class Logger;
}

// What the exports share between the first GetVideoChannel and the last ReleaseVideoChannel:
// the interface's logging and the channel registry with its boards.
//
// Every export holds the session for its whole call, taken under one short process-wide lock
// together with its channel, so no export ever waits for another export's work. The release
// that closes the last channel unpublishes the session; whichever call lets go of it last (that
// release, or an export still running) tears it down. At most one session exists at a time: an
// open waits while another thread's first open builds one, and while the last release's session
// is still held by exports begun before that release or is being torn down (it takes such a
// session back only when an export holds it for seconds, as one whose thread ended inside it
// does).
class AdapterSession {
  public:
    // An export's hold: the published session, or null, and the open channel of the handle in
    // it, or null.
    struct Hold {
        std::shared_ptr<AdapterSession> session;
        std::shared_ptr<VideoChannel> channel;
    };
    static Hold hold(std::uint64_t handle);

    // GetVideoChannel's session: the published one, one taken back, or (builder set) a new one
    // that the caller builds and publishes by finishOpening.
    static std::shared_ptr<AdapterSession> beginOpening(bool& builder);
    // The end of an open: a builder's session is published when a channel was opened in it;
    // a session left without open channels is unpublished. Lets other openers go on.
    static void finishOpening(const std::shared_ptr<AdapterSession>& session, bool builder);

    // Made by beginOpening only (public for make_shared): the LogWrap, so that the rest of the
    // open is traced; without logging the session simply runs untraced.
    AdapterSession();
    // The registry and its boards first, then logging; then openers waiting for the teardown
    // may go on.
    ~AdapterSession();
    AdapterSession(const AdapterSession&) = delete;
    AdapterSession& operator=(const AdapterSession&) = delete;

    // The interface logger, or null when logging could not be set up.
    vaxo::tools::logging::Logger* logger() const { return logger_; }
    // The builder's work: makes the registry (initialising the frame-grabber library) and
    // populates it from a new board set, once. Before anyone else sees the session.
    void build();
    ChannelRegistry& registry() { return *registry_; }

    // Opens the registered channel of a handle in this session (taking the session back when a
    // release beside this open unpublished it); "Handle already exists" when it is open.
    void open(std::uint64_t handle);
    // Closes a handle ("Invalid channelID" when it is not open); the session is unpublished when
    // it was the last open one.
    void close(std::uint64_t handle);

  private:
    // Logs that an open takes this session back instead of building a new one.
    void warnTakenBack() noexcept;

    std::unique_ptr<LogWrap> logWrap_;
    vaxo::tools::logging::Logger* logger_ = nullptr;
    std::shared_ptr<ChannelRegistry> registry_;
};
