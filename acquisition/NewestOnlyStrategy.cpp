/*
 * Each new buffer replaces whatever images were waiting for the host.
 */
#include "acquisition/NewestOnlyStrategy.h"

#include "acquisition/BufferAccess.h"

void NewestOnlyStrategy::newBuffer(std::weak_ptr<Buffer> buffer) {
    BufferAccess access(*coordinator_);
    access.returnAllReady();
    access.moveToReady(buffer);
}
