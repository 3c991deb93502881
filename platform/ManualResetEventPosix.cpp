/*
 * Builds the manual reset event from a pthread mutex, a condition variable and a flag that the
 * mutex guards. set raises the flag and wakes all waiters. reset lowers it. wait blocks until the
 * flag is up.
 */
#include <pthread.h>

#include "platform/ManualResetEvent.h"

namespace vaxo::templates::platform {

struct ManualResetEvent::Native {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    bool signalled = false;  // guarded by mutex
};

ManualResetEvent::ManualResetEvent(bool signalled) : native_(std::make_unique<Native>()) {
    native_->signalled = signalled;
}

ManualResetEvent::~ManualResetEvent() {
    pthread_cond_destroy(&native_->condition);
    pthread_mutex_destroy(&native_->mutex);
}

void ManualResetEvent::set() {
    pthread_mutex_lock(&native_->mutex);
    native_->signalled = true;
    // Broadcast rather than signal, so that every waiter passes while the event stays set.
    pthread_cond_broadcast(&native_->condition);
    pthread_mutex_unlock(&native_->mutex);
}

void ManualResetEvent::reset() {
    pthread_mutex_lock(&native_->mutex);
    native_->signalled = false;
    pthread_mutex_unlock(&native_->mutex);
}

void ManualResetEvent::wait() {
    // The loop rechecks the flag after each wakeup, so a spurious wakeup or a reset before the
    // waiter runs sends it back to waiting.
    pthread_mutex_lock(&native_->mutex);
    while (!native_->signalled) pthread_cond_wait(&native_->condition, &native_->mutex);
    pthread_mutex_unlock(&native_->mutex);
}

}  // namespace vaxo::templates::platform
