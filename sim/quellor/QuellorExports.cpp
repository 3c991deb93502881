// The dispatcher's one exported symbol, "quellor_descriptor", and the entries it leads to.

#include "sim/include/quellor.h"
#include "sim/quellor/Dispatcher.h"

namespace {

// Forwards to the single process-wide dispatcher; this entry and writeEntry reach clients only
// through attachEntry's out pointers.
void registerLoggerEntry(const char* name, uint64_t* id, uint32_t* threshold) {
    quellor::Dispatcher::instance().registerLogger(name, id, threshold);
}

// The last two arguments are accepted only to match the write signature and are dropped; only id,
// level and text reach the dispatcher.
void writeEntry(uint64_t id, uint32_t level, const char* text, uint32_t, uint64_t) {
    quellor::Dispatcher::instance().write(id, level, text);
}

void attachEntry(void* client, quellor_on_detach_fn onDetach, quellor_on_set_level_fn onSetLevel,
                 quellor_register_logger_fn* registerLoggerOut, quellor_write_fn* writeOut) {
    // Either out pointer may be null, in which case that entry is not handed back; the client is
    // attached regardless.
    if (registerLoggerOut != nullptr) *registerLoggerOut = &registerLoggerEntry;
    if (writeOut != nullptr) *writeOut = &writeEntry;
    quellor::Dispatcher::instance().attach(client, onDetach, onSetLevel);
}

void detachEntry(void* client) { quellor::Dispatcher::instance().detach(client); }

void setLevelEntry(const char* loggerName, uint32_t level) {
    quellor::Dispatcher::instance().setLevel(loggerName, level);
}

void detachAllEntry() { quellor::Dispatcher::instance().detachAll(); }

}  // namespace

#ifdef _WIN32
#define QUELLOR_EXPORT extern "C" __declspec(dllexport)
#else
#define QUELLOR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The descriptor holds attach, detach, setLevel and detachAll in that order; registerLogger and
// write are handed out through attachEntry instead.
QUELLOR_EXPORT const quellor_descriptor_t quellor_descriptor = {&attachEntry, &detachEntry,
                                                                &setLevelEntry, &detachAllEntry};
