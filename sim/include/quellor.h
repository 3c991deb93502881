#pragma once
// Interface of the "quellor" log dispatcher library as its clients see it.
// The dispatcher exports one data symbol, "quellor_descriptor", whose first two fields are
// the attach and detach entries below.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*quellor_on_detach_fn)(void);
typedef void (*quellor_on_set_level_fn)(uint64_t id, uint32_t level);
typedef void (*quellor_register_logger_fn)(const char* name, uint64_t* id, uint32_t* threshold);
typedef void (*quellor_write_fn)(uint64_t id, uint32_t level, const char* text, uint32_t reserved1,
                                 uint64_t reserved2);

typedef struct quellor_descriptor_t {
    // Binds a client. The dispatcher stores its registerLogger and write entries through the two
    // out-pointers and remembers the callbacks to reach the client later.
    void (*attach)(void* client, quellor_on_detach_fn onDetach, quellor_on_set_level_fn onSetLevel,
                   quellor_register_logger_fn* registerLoggerOut, quellor_write_fn* writeOut);
    void (*detach)(void* client);
    // Dispatcher-side extensions, not used by clients that only log.
    void (*setLevel)(const char* loggerName, uint32_t level);
    void (*detachAll)(void);
} quellor_descriptor_t;

#ifdef __cplusplus
}
#endif
