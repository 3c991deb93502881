#include "logging/Logging.h"

#include <atomic>
#include <map>

#include "logging/Logger.h"
#include "platform/ReadWriteLock.h"
#include "platform/ReadWriteLockGuard.h"
#include "platform/RuntimeRoot.h"
#include "platform/SpinLockVariableGuard.h"
#include "sim/include/quellor.h"

namespace vaxo::tools::logging {

using templates::platform::loadRuntimeLibrary;
using templates::platform::ReadWriteLock;
using templates::platform::ReadWriteLockGuard;
using templates::platform::SharedLibrary;
using templates::platform::SpinLockVariableGuard;
using templates::platform::SpinLockVariables;

namespace {
constexpr std::uint32_t kFallbackThreshold = 7;
// The instance the dispatcher's callbacks reach (they carry no client), null while none is
// attached. Guarded by callbackLock, which a callback holds for as long as it uses the instance:
// clearing the slot on destruction thus waits for callbacks in flight, and a callback that
// arrives afterwards does nothing.
Logging* attachedInstance = nullptr;
SpinLockVariables callbackLock;

void setAttachedInstance(Logging* instance) {
    SpinLockVariableGuard hold(callbackLock);
    attachedInstance = instance;
}
}  // namespace

struct Logging::State {
    Logger* fallback = nullptr;
    quellor_register_logger_fn registerLogger = nullptr;
    quellor_write_fn write = nullptr;
    // Cleared by the dispatcher's detach callback on any thread; read without a lock.
    std::atomic<const quellor_descriptor_t*> descriptor{nullptr};
    std::map<std::uint64_t, Logger*> loggers;  // guarded by loggersLock; owned
    std::unique_ptr<SharedLibrary> library;
    ReadWriteLock loggersLock;
};

Logging::Logging() : state_(std::make_unique<State>()) {
    state_->fallback = new Logger(this, 0, kFallbackThreshold);
}

Logging::~Logging() {
    // First of all, so that no callback finds this instance while it is being taken apart.
    setAttachedInstance(nullptr);
    {
        ReadWriteLockGuard hold(&state_->loggersLock, ReadWriteLockGuard::Write);
        for (auto& entry : state_->loggers) delete entry.second;
        state_->loggers.clear();
    }
    if (const quellor_descriptor_t* descriptor = state_->descriptor.exchange(nullptr)) {
        try {
            descriptor->detach(this);
        } catch (...) {
            // A dispatcher that fails to let go is unloaded all the same.
        }
    }
    if (state_->library) state_->library->unload();
    delete state_->fallback;
}

void Logging::initialize() {
    state_->library = loadRuntimeLibrary("quellor", nullptr);
    if (!state_->library) return;
    auto* descriptor =
        static_cast<const quellor_descriptor_t*>(state_->library->symbol("quellor_descriptor"));
    if (descriptor == nullptr) {
        state_->library->unload();
        state_->library.reset();
        return;
    }
    setAttachedInstance(this);
    state_->descriptor.store(descriptor);
    bool attached = true;
    try {
        descriptor->attach(this, &Logging::onDetach, &Logging::onSetLevel, &state_->registerLogger,
                           &state_->write);
    } catch (...) {
        // A dispatcher that cannot attach counts as absent; nothing is logged.
        attached = false;
    }
    if (attached) return;
    // Unloaded only after the handler has ended: the exception object may belong to the
    // dispatcher's own runtime (a Windows DLL carries its own), which destroys it at the end of
    // the handler.
    state_->descriptor.store(nullptr);
    setAttachedInstance(nullptr);
    state_->registerLogger = nullptr;
    state_->write = nullptr;
    state_->library->unload();
    state_->library.reset();
}

Logger* Logging::getLogger(const char* name) {
    if (state_->descriptor.load() == nullptr || state_->registerLogger == nullptr) {
        return state_->fallback;
    }
    std::uint64_t id = 0;
    std::uint32_t threshold = 0;
    state_->registerLogger(name, &id, &threshold);
    ReadWriteLockGuard hold(&state_->loggersLock, ReadWriteLockGuard::Write);
    auto found = state_->loggers.find(id);
    if (found != state_->loggers.end()) return found->second;
    Logger* logger = new Logger(this, id, threshold);
    state_->loggers.emplace(id, logger);
    return logger;
}

void Logging::write(std::uint64_t id, std::uint32_t level, const char* text) {
    if (state_->descriptor.load() == nullptr || state_->write == nullptr) return;
    state_->write(id, level, text, 0, 0);
}

bool Logging::hasDispatcher() const { return state_->descriptor.load() != nullptr; }

void Logging::onDetach() {
    SpinLockVariableGuard hold(callbackLock);
    if (Logging* self = attachedInstance) self->state_->descriptor.store(nullptr);
}

void Logging::onSetLevel(std::uint64_t id, std::uint32_t level) {
    SpinLockVariableGuard holdInstance(callbackLock);
    Logging* self = attachedInstance;
    if (self == nullptr) return;
    ReadWriteLockGuard hold(&self->state_->loggersLock, ReadWriteLockGuard::Read);
    auto found = self->state_->loggers.find(id);
    if (found != self->state_->loggers.end()) found->second->setThreshold(level);
}

}  // namespace vaxo::tools::logging
