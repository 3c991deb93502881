/*
 * Each Logger keeps its owner, id, mutex and threshold in a heap-allocated State, so the header
 * exposes none of them. isEnabled compares a level with the atomic threshold. log hands the text
 * and the logger's id to the owning Logging's write. setThreshold changes, from any thread, what
 * isEnabled lets through.
 */
#include "logging/Logger.h"

#include <atomic>

#include "logging/Logging.h"
#include "platform/RecursiveMutex.h"
#include "platform/RecursiveMutexGuard.h"

namespace vaxo::tools::logging {

using templates::platform::RecursiveMutex;
using templates::platform::RecursiveMutexGuard;

struct Logger::State {
    Logging* owner;
    std::uint64_t id;
    RecursiveMutex mutex;
    // Written by the dispatcher's level changes on any thread; read without a lock.
    std::atomic<std::uint32_t> threshold;
};

Logger::Logger(Logging* owner, std::uint64_t id, std::uint32_t threshold)
    : state_(new State{owner, id, {}, {threshold}}) {}

Logger::~Logger() = default;

bool Logger::isEnabled(std::uint32_t level) const {
    // A level passes when it is at least the threshold: with threshold 7, level 6 is refused and
    // level 7 passes.
    if (level < state_->threshold.load(std::memory_order_relaxed)) return false;
    RecursiveMutexGuard hold(&state_->mutex);
    return true;
}

void Logger::log(std::uint32_t level, const char* text) const {
    // A logger built without an owner drops every record.
    if (state_->owner != nullptr) state_->owner->write(state_->id, level, text);
}

std::uint64_t Logger::id() const { return state_->id; }
std::uint32_t Logger::threshold() const {
    return state_->threshold.load(std::memory_order_relaxed);
}
void Logger::setThreshold(std::uint32_t level) {
    state_->threshold.store(level, std::memory_order_relaxed);
}

}  // namespace vaxo::tools::logging
