#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/include/quellor.h"
#include "sim/quellor/LevelConfiguration.h"

namespace spdlog {
class logger;
}

namespace quellor {

// The dispatcher: names to ids, thresholds from the configuration, one sink for every record.
// Clients call in from any thread; all state is guarded by mutex_. Clients' callbacks run
// without the lock (they may call straight back in), and detach waits until none of the
// client's callbacks runs any more.
class Dispatcher {
  public:
    static Dispatcher& instance();

    void attach(void* client, quellor_on_detach_fn onDetach, quellor_on_set_level_fn onSetLevel);
    void detach(void* client);
    void registerLogger(const char* name, std::uint64_t* id, std::uint32_t* threshold);
    void write(std::uint64_t id, std::uint32_t level, const char* text);
    // Changes a logger's level and tells every attached client.
    void setLevel(const char* name, std::uint32_t level);
    // Detaches every client, as when the dispatcher shuts down.
    void detachAll();

  private:
    // Callbacks in flight: the client and the thread that runs its callback.
    using Calls = std::multimap<void*, std::thread::id>;

    Dispatcher();
    void openSink();
    // Runs callbacks with the lock released; the calls, recorded in calling_ beforehand, are
    // removed afterwards and waiting detaches are woken.
    void callUnlocked(std::unique_lock<std::mutex>& lock, const std::vector<Calls::iterator>& calls,
                      const std::function<void()>& callbacks);

    struct Client {
        void* client;
        quellor_on_detach_fn onDetach;
        quellor_on_set_level_fn onSetLevel;
    };

    std::mutex mutex_;
    LevelConfiguration levels_;
    std::map<std::string, std::uint64_t> ids_;
    std::map<std::uint64_t, std::string> names_;
    std::vector<Client> clients_;
    Calls calling_;
    std::condition_variable callbacksDone_;  // signalled whenever calling_ shrinks
    std::shared_ptr<spdlog::logger> sink_;
};

}  // namespace quellor
