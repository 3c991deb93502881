/*
 * Implements ThreadLocalSlot with a pthread key whose destructor is the given function; the key is
 * kept in key_ and cast back on each use.
 */
#include <pthread.h>

#include <stdexcept>

#include "platform/ThreadLocalSlot.h"

namespace vaxo::templates::platform {

ThreadLocalSlot::ThreadLocalSlot(Destroy destroy) {
    pthread_key_t key;
    if (::pthread_key_create(&key, destroy) != 0) {
        throw std::runtime_error("No thread-local slot is left.");
    }
    key_ = static_cast<unsigned long>(key);
}

void* ThreadLocalSlot::get() const {
    return ::pthread_getspecific(static_cast<pthread_key_t>(key_));
}

void ThreadLocalSlot::set(void* value) {
    // Failure throws std::runtime_error, while get reports no errors and gives null to a thread
    // that has set nothing.
    if (::pthread_setspecific(static_cast<pthread_key_t>(key_), value) != 0) {
        throw std::runtime_error("The thread-local slot cannot be set.");
    }
}

}  // namespace vaxo::templates::platform
