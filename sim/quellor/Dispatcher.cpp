#include "sim/quellor/Dispatcher.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace quellor {

namespace {
// Records below this level are dropped unless QUELLOR_LEVELS says otherwise: warnings and errors.
constexpr std::uint32_t kDefaultThreshold = 4;
// The level and name of the dispatcher's own records.
constexpr std::uint32_t kWarning = 4;
constexpr const char* kOwnName = "quellor";
}  // namespace

Dispatcher& Dispatcher::instance() {
    static Dispatcher dispatcher;
    return dispatcher;
}

Dispatcher::Dispatcher() : levels_(kDefaultThreshold) {
    const char* configured = std::getenv("QUELLOR_LEVELS");
    if (configured == nullptr) return;
    // Unusable entries are reported in the record stream, where the user looks for records.
    for (const std::string& skipped : levels_.parse(configured)) {
        openSink();
        sink_->info("{} {} QUELLOR_LEVELS {}", kWarning, kOwnName, skipped);
    }
}

void Dispatcher::openSink() {
    if (sink_) return;
    const char* file = std::getenv("QUELLOR_FILE");
    try {
        if (file != nullptr && file[0] != '\0') {
            sink_ = std::make_shared<spdlog::logger>(
                "quellor", std::make_shared<spdlog::sinks::basic_file_sink_mt>(file));
        } else {
            sink_ = std::make_shared<spdlog::logger>(
                "quellor", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        }
    } catch (const spdlog::spdlog_ex&) {
        // An unwritable file: fall back to standard error rather than losing the records.
        sink_ = std::make_shared<spdlog::logger>("quellor",
                                                 std::make_shared<spdlog::sinks::stderr_sink_mt>());
    }
    // Records end in a line feed on every system (spdlog's default on Windows is CR LF).
    sink_->set_formatter(std::make_unique<spdlog::pattern_formatter>(
        "%Y-%m-%dT%H:%M:%S.%f %v", spdlog::pattern_time_type::local, "\n"));
    sink_->set_level(spdlog::level::trace);
    sink_->flush_on(spdlog::level::trace);
}

void Dispatcher::attach(void* client, quellor_on_detach_fn onDetach,
                        quellor_on_set_level_fn onSetLevel) {
    std::lock_guard<std::mutex> hold(mutex_);
    clients_.push_back({client, onDetach, onSetLevel});
}

void Dispatcher::detach(void* client) {
    std::unique_lock<std::mutex> lock(mutex_);
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [client](const Client& c) { return c.client == client; }),
                   clients_.end());
    // Once detach returns, no callback of the client runs any more, so the client may go away.
    // A callback on this very thread is the caller itself (a callback that detaches its own
    // client) and is not waited for.
    const std::thread::id self = std::this_thread::get_id();
    callbacksDone_.wait(lock, [&] {
        const auto running = calling_.equal_range(client);
        return std::all_of(running.first, running.second,
                           [self](const auto& call) { return call.second == self; });
    });
}

void Dispatcher::registerLogger(const char* name, std::uint64_t* id, std::uint32_t* threshold) {
    const std::string key = name != nullptr ? name : "";
    std::lock_guard<std::mutex> hold(mutex_);
    auto found = ids_.find(key);
    if (found == ids_.end()) {
        const std::uint64_t next = ids_.size() + 1;
        found = ids_.emplace(key, next).first;
        names_.emplace(next, key);
    }
    if (id != nullptr) *id = found->second;
    if (threshold != nullptr) *threshold = levels_.thresholdFor(key);
}

void Dispatcher::write(std::uint64_t id, std::uint32_t level, const char* text) {
    std::lock_guard<std::mutex> hold(mutex_);
    openSink();
    auto name = names_.find(id);
    sink_->info("{} {} {}", level, name != names_.end() ? name->second : std::string("?"),
                text != nullptr ? text : "");
}

void Dispatcher::setLevel(const char* name, std::uint32_t level) {
    if (name == nullptr) return;
    std::unique_lock<std::mutex> lock(mutex_);
    levels_.add(name, level);
    auto found = ids_.find(name);
    if (found == ids_.end()) return;
    const std::uint64_t id = found->second;
    std::vector<void*> targets;
    for (const Client& client : clients_) targets.push_back(client.client);
    for (void* target : targets) {
        // A client may have detached while the previous callback ran.
        auto current = std::find_if(clients_.begin(), clients_.end(),
                                    [target](const Client& c) { return c.client == target; });
        if (current == clients_.end()) continue;
        const quellor_on_set_level_fn onSetLevel = current->onSetLevel;
        const auto call = calling_.emplace(target, std::this_thread::get_id());
        callUnlocked(lock, {call}, [&] { onSetLevel(id, level); });
    }
}

void Dispatcher::detachAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<Client> clients;
    clients.swap(clients_);
    // Every client counts as called from now on, so that a detach meanwhile waits for its
    // onDetach instead of returning before it.
    std::vector<Calls::iterator> calls;
    for (const Client& client : clients) {
        calls.push_back(calling_.emplace(client.client, std::this_thread::get_id()));
    }
    callUnlocked(lock, calls, [&] {
        for (const Client& client : clients) client.onDetach();
    });
}

void Dispatcher::callUnlocked(std::unique_lock<std::mutex>& lock,
                              const std::vector<Calls::iterator>& calls,
                              const std::function<void()>& callbacks) {
    lock.unlock();
    try {
        callbacks();
    } catch (...) {
        // A client's failure is its own; the dispatcher keeps its books straight.
    }
    lock.lock();
    for (const Calls::iterator& call : calls) calling_.erase(call);
    callbacksDone_.notify_all();
}

}  // namespace quellor
