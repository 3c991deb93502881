#include "adapter/AdapterSession.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "adapter/VideoChannel.h"
#include "errors/AIKException.h"
#include "logging/LogRecord.h"

namespace {

// The process-wide publication of the session. Never destroyed: a host thread may still be
// inside an export while the process exits.
//
// Exports enter and leave without the mutex: they count themselves in, then read the published
// session. A session is torn down only once it is retired (unpublished) and the count has come
// down to zero after that, so an export that read it published is counted in until it leaves.
// The count and the retirement are read and written with sequentially consistent order: the
// last export to leave a retired session always sees that it was retired.
struct Life {
    std::mutex mutex;
    // Told when a build or a teardown ended.
    std::condition_variable changed;
    // Exports counted in, with or without a session to use.
    std::atomic<std::uint64_t> inside{0};
    // The session exports may use; written under mutex.
    std::atomic<AdapterSession*> published{nullptr};
    // The session is retired and waits for its last export to leave; written under mutex.
    std::atomic<bool> retired{false};
    // Guarded by mutex. The published or retired session.
    std::shared_ptr<AdapterSession> session;
    // Sessions built or being built and not yet fully torn down: 0 or 1.
    unsigned sessions = 0;
    // A first open is building the session.
    bool building = false;
};

// How long an open waits for the last release's session to be torn down before it takes it
// back: longer than any export takes on a released channel.
constexpr auto kLingerPatience = std::chrono::seconds(5);

constexpr std::uint32_t kLevelWarning = 4;

// Made when the library is loaded, before any export can run.
Life& theLife = *new Life();

Life& life() { return theLife; }

// Under the mutex: the published session is retired, or a retired one published again.
void retire(Life& state) {
    state.published.store(nullptr);
    state.retired.store(true);
}

void publish(Life& state, AdapterSession* session) {
    state.retired.store(false);
    state.published.store(session);
}

}  // namespace

AdapterSession* AdapterSession::enter() noexcept {
    Life& state = life();
    state.inside.fetch_add(1);
    AdapterSession* session = state.published.load();
    // Even an export that found nothing counts itself out through leave(): the export that
    // counted the last user of a retired session out may have seen it still counted in.
    if (session == nullptr) leave();
    return session;
}

void AdapterSession::leave() noexcept {
    Life& state = life();
    if (state.inside.fetch_sub(1) == 1 && state.retired.load()) leaveRetired();
}

void AdapterSession::leaveRetired() noexcept {
    Life& state = life();
    std::shared_ptr<AdapterSession> doomed;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        // Another export may have come in since, or an open taken the session back: whoever
        // counts out last tears down.
        if (!state.retired.load() || state.inside.load() != 0) return;
        state.retired.store(false);
        doomed = std::move(state.session);
    }
    doomed.reset();  // the teardown, outside the lock; it tells the waiting openers
}

std::shared_ptr<AdapterSession> AdapterSession::beginOpening(AdapterSession*& session) {
    Life& state = life();
    session = nullptr;
    {
        std::unique_lock<std::mutex> guard(state.mutex);
        const auto patience = std::chrono::steady_clock::now() + kLingerPatience;
        for (;;) {
            if ((session = state.published.load()) != nullptr) {
                state.inside.fetch_add(1);
                return nullptr;
            }
            if (state.sessions == 0) break;
            if (state.building) {
                state.changed.wait(guard);
                continue;
            }
            // The last release's session lingers while exports begun before it still run, or
            // is being torn down: the open gets a new one once it is gone. One that an export
            // never leaves (its thread ended inside it) is taken back instead.
            if (std::chrono::steady_clock::now() < patience) {
                state.changed.wait_until(guard, patience);
                continue;
            }
            if (state.retired.load()) {
                session = state.session.get();
                publish(state, session);
                state.inside.fetch_add(1);
                guard.unlock();
                session->warnTakenBack();
                return nullptr;
            }
            state.changed.wait(guard);  // being torn down: its end is told
        }
        ++state.sessions;
        state.building = true;
    }
    try {
        std::shared_ptr<AdapterSession> built = std::make_shared<AdapterSession>();
        session = built.get();
        return built;
    } catch (...) {
        std::lock_guard<std::mutex> guard(state.mutex);
        --state.sessions;
        state.building = false;
        state.changed.notify_all();
        throw;
    }
}

void AdapterSession::finishOpening(AdapterSession* session,
                                   const std::shared_ptr<AdapterSession>& built) {
    Life& state = life();
    std::lock_guard<std::mutex> guard(state.mutex);
    const bool inUse = session->registry_ && session->registry_->openCount() != 0;
    if (built) {
        state.building = false;
        if (inUse) {
            state.session = built;
            publish(state, session);
        }
        // An unused session is torn down when the builder lets go of it.
        state.changed.notify_all();
    } else if (!inUse && state.published.load() == session) {
        retire(state);  // the opener is counted in: its leave tears down
    }
}

AdapterSession::AdapterSession() {
    try {
        logWrap_ = std::make_unique<LogWrap>();
        logger_ = logWrap_->logger();
    } catch (...) {
        logger_ = nullptr;
    }
}

void AdapterSession::build() {
    if (registry_) return;
    auto made = std::make_shared<ChannelRegistry>();
    made->populate();
    registry_ = std::move(made);
}

AdapterSession::~AdapterSession() {
    registry_.reset();
    logWrap_.reset();
    Life& state = life();
    std::lock_guard<std::mutex> guard(state.mutex);
    --state.sessions;
    state.changed.notify_all();
}

void AdapterSession::warnTakenBack() noexcept {
    if (logger_ == nullptr) return;
    try {
        VAXO_LOG_SHORT(logger_, kLevelWarning,
                       "An export begun before the last ReleaseVideoChannel has not returned for "
                       "seconds; the channels are opened again on the boards as they are.");
    } catch (...) {
    }
}

void AdapterSession::open(std::uint64_t handle) {
    Life& state = life();
    std::lock_guard<std::mutex> guard(state.mutex);
    registry_->open(handle);
    // A builder publishes at its end. Any other opener is counted in to a session that was
    // published: a release beside this open may have retired it since, and it is taken back.
    if (state.retired.load() && state.session.get() == this) publish(state, this);
}

void AdapterSession::close(std::uint64_t handle) {
    Life& state = life();
    std::lock_guard<std::mutex> guard(state.mutex);
    // Two releases of one handle on two threads: the second finds it closed.
    if (!registry_->close(handle)) throw AIKException("Invalid channelID");
    // The calling export is counted in, so the teardown waits for its leave at least.
    if (registry_->openCount() == 0 && state.published.load() == this) retire(state);
}
