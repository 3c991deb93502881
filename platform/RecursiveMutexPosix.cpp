/*
 * Backs RecursiveMutex with a pthread mutex of the recursive type, so its owner may lock it again;
 * each lock needs one matching unlock, and lockCount_ tracks the depth.
 */
#include <pthread.h>

#include "platform/RecursiveMutex.h"

namespace vaxo::templates::platform {

struct RecursiveMutex::Native {
    pthread_mutex_t mutex;
};

RecursiveMutex::RecursiveMutex() : native_(std::make_unique<Native>()) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&native_->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

RecursiveMutex::~RecursiveMutex() { pthread_mutex_destroy(&native_->mutex); }

void RecursiveMutex::lock() {
    pthread_mutex_lock(&native_->mutex);
    ++lockCount_;
}

void RecursiveMutex::unlock() {
    // Decremented before the release, while the mutex is still held, so only the owner changes the
    // count.
    --lockCount_;
    pthread_mutex_unlock(&native_->mutex);
}

}  // namespace vaxo::templates::platform
