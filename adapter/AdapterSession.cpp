#include "adapter/AdapterSession.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "adapter/VideoChannel.h"
#include "errors/AIKException.h"
#include "logging/LogRecord.h"

namespace {

// The process-wide publication of the session. Never destroyed: a host thread may still be
// inside an export while the process exits.
struct Life {
    std::mutex mutex;
    // Told when a build or a teardown ended.
    std::condition_variable changed;
    // All guarded by mutex.
    std::shared_ptr<AdapterSession> published;
    // The last session published, while any call still holds it.
    std::weak_ptr<AdapterSession> held;
    // Sessions built or being built and not yet fully torn down: 0 or 1.
    unsigned sessions = 0;
    // A first open is building the session.
    bool building = false;
};

// How long an open waits for the last release's session to be torn down before it takes it
// back: longer than any export takes on a released channel.
constexpr auto kLingerPatience = std::chrono::seconds(5);

constexpr std::uint32_t kLevelWarning = 4;

Life& life() {
    static auto* instance = new Life();
    return *instance;
}

}  // namespace

AdapterSession::Hold AdapterSession::hold(std::uint64_t handle) {
    Life& state = life();
    std::lock_guard<std::mutex> guard(state.mutex);
    Hold taken;
    if (state.published) {
        taken.session = state.published;
        taken.channel = taken.session->registry_->findOpen(handle);
    }
    return taken;
}

std::shared_ptr<AdapterSession> AdapterSession::beginOpening(bool& builder) {
    Life& state = life();
    builder = false;
    {
        std::unique_lock<std::mutex> guard(state.mutex);
        const auto patience = std::chrono::steady_clock::now() + kLingerPatience;
        for (;;) {
            if (state.published) return state.published;
            if (state.sessions == 0) break;
            if (state.building) {
                state.changed.wait(guard);
                continue;
            }
            // The last release's session lingers while exports begun before it still run, or
            // is being torn down: the open gets a new one once it is gone. One that an export
            // never lets go of (its thread ended inside it) is taken back instead.
            if (std::chrono::steady_clock::now() < patience) {
                state.changed.wait_until(guard, patience);
                continue;
            }
            if (std::shared_ptr<AdapterSession> held = state.held.lock()) {
                state.published = held;
                guard.unlock();
                held->warnTakenBack();
                return held;
            }
            state.changed.wait(guard);  // being torn down: its end is told
        }
        ++state.sessions;
        state.building = true;
    }
    builder = true;
    try {
        return std::make_shared<AdapterSession>();
    } catch (...) {
        std::lock_guard<std::mutex> guard(state.mutex);
        --state.sessions;
        state.building = false;
        state.changed.notify_all();
        throw;
    }
}

void AdapterSession::finishOpening(const std::shared_ptr<AdapterSession>& session, bool builder) {
    Life& state = life();
    std::lock_guard<std::mutex> guard(state.mutex);
    const bool inUse = session->registry_ && session->registry_->openCount() != 0;
    if (builder) {
        state.building = false;
        if (inUse) {
            state.published = session;
            state.held = session;
        }
        // An unused session is torn down when the builder lets go of it.
        state.changed.notify_all();
    } else if (!inUse && state.published == session) {
        state.published.reset();  // the caller still holds it: no teardown under the lock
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
    // A builder publishes at its end. Any other opener holds a session that was published: a
    // release beside this open may have unpublished it since, and it is taken back.
    if (!state.published) {
        std::shared_ptr<AdapterSession> held = state.held.lock();
        if (held.get() == this) state.published = std::move(held);
    }
}

void AdapterSession::close(std::uint64_t handle) {
    Life& state = life();
    std::lock_guard<std::mutex> guard(state.mutex);
    // Two releases of one handle on two threads: the second finds it closed.
    if (!registry_->close(handle)) throw AIKException("Invalid channelID");
    // The calling export holds the session too, so this is never the last reference, whose
    // teardown takes the lock.
    if (registry_->openCount() == 0 && state.published.get() == this) state.published.reset();
}
