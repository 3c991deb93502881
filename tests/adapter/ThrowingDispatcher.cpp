// A dispatcher whose entries throw: THROWING_DISPATCHER_STEP names the entry ("attach",
// "register", "write", "detach") and THROWING_DISPATCHER_KIND what it throws ("std" for
// std::out_of_range, anything else for an int).

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "sim/include/quellor.h"

namespace {

void throwAt(const char* step) {
    const char* chosen = std::getenv("THROWING_DISPATCHER_STEP");
    if (chosen == nullptr || std::strcmp(chosen, step) != 0) return;
    const char* kind = std::getenv("THROWING_DISPATCHER_KIND");
    if (kind != nullptr && std::strcmp(kind, "std") == 0) throw std::out_of_range(step);
    throw 42;
}

void registerLogger(const char*, uint64_t* id, uint32_t* threshold) {
    throwAt("register");
    *id = 1;
    *threshold = 1;
}

void write(uint64_t, uint32_t, const char*, uint32_t, uint64_t) { throwAt("write"); }

void attach(void*, quellor_on_detach_fn, quellor_on_set_level_fn,
            quellor_register_logger_fn* registerLoggerOut, quellor_write_fn* writeOut) {
    throwAt("attach");
    *registerLoggerOut = &registerLogger;
    *writeOut = &write;
}

void detach(void*) { throwAt("detach"); }

}  // namespace

#ifdef _WIN32
#define THROWING_DISPATCHER_EXPORT extern "C" __declspec(dllexport)
#else
#define THROWING_DISPATCHER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

THROWING_DISPATCHER_EXPORT
const quellor_descriptor_t quellor_descriptor = {&attach, &detach, nullptr, nullptr};
