/*
 * Wraps a default pthread mutex, statically initialised inside Native, behind enter and leave; the
 * destructor destroys the mutex.
 */
#include <pthread.h>

#include "platform/CriticalSection.h"

namespace vaxo::templates::platform {

struct CriticalSection::Native {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};

CriticalSection::CriticalSection() : native_(std::make_unique<Native>()) {}
CriticalSection::~CriticalSection() { pthread_mutex_destroy(&native_->mutex); }
void CriticalSection::enter() { pthread_mutex_lock(&native_->mutex); }
void CriticalSection::leave() { pthread_mutex_unlock(&native_->mutex); }

}  // namespace vaxo::templates::platform
