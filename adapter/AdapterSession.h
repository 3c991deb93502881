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
// Every export is counted in for its whole call while it uses the published session, so no
// export ever waits for another export's work, and none takes a lock for it: entering and
// leaving are an atomic count and a read of the published session. The release that closes the
// last channel unpublishes (retires) the session; whichever call leaves it last (that release,
// or an export still running) tears it down. At most one session exists at a time: an open
// waits while another thread's first open builds one, and while the last release's session is
// still used by exports begun before that release or is being torn down (it takes such a
// session back only when an export stays in it for seconds, as one whose thread ended inside
// it does).
class AdapterSession {
  public:
    // Counts the calling export in and gives it the published session, or null (nothing
    // counted in) when none is published. Every non-null entry is matched by one leave().
    static AdapterSession* enter() noexcept;
    // Counts the calling export out; the last export out of a retired session tears it down.
    static void leave() noexcept;

    // GetVideoChannel's session, set in session: the published one or one taken back, with
    // the caller counted in (returns null); or a new one, which the caller owns (returns it),
    // builds and publishes by finishOpening, without being counted in.
    static std::shared_ptr<AdapterSession> beginOpening(AdapterSession*& session);
    // The end of an open: a builder's session (built) is published when a channel was opened
    // in it; a session left without open channels is retired. Lets other openers go on.
    static void finishOpening(AdapterSession* session,
                              const std::shared_ptr<AdapterSession>& built);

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
    // The open channel of a handle, or null; it lives as long as the registry.
    VideoChannel* findOpen(std::uint64_t handle) const {
        return registry_ ? registry_->findOpen(handle) : nullptr;
    }

    // Opens the registered channel of a handle in this session (taking the session back when a
    // release beside this open retired it); "Handle already exists" when it is open.
    void open(std::uint64_t handle);
    // Closes a handle ("Invalid channelID" when it is not open); the session is retired when
    // it was the last open one.
    void close(std::uint64_t handle);

  private:
    // Tears down the retired session once no export is counted in any more.
    static void leaveRetired() noexcept;
    // Logs that an open takes this session back instead of building a new one.
    void warnTakenBack() noexcept;

    std::unique_ptr<LogWrap> logWrap_;
    vaxo::tools::logging::Logger* logger_ = nullptr;
    std::shared_ptr<ChannelRegistry> registry_;
};
