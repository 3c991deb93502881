#pragma once

#include <cstdint>
#include <memory>

class Buffer;

// What a DMA port reports to its observer (the channel's acquisition engine).
class DmaObserver {
  public:
    virtual ~DmaObserver() = default;
    // A filled frame; on the library's acquisition thread.
    virtual void newBuffer(std::weak_ptr<Buffer> buffer) = 0;
    // An error of the library's image callback, given as the negative picture number; on the
    // library's acquisition thread.
    virtual void dmaEvent(std::int64_t pictureNumber) = 0;
    // The buffer ring was (re)made; on the thread that re-made it.
    virtual void buffersAllocated() = 0;
    // Acquisition is about to start: the library takes every buffer of the ring as free again,
    // whatever an earlier run left blocked. On the thread that starts, before the first picture.
    virtual void acquisitionStarting() = 0;
    // A buffer stays with the library: handing it back failed, or the library could not say
    // where a picture lies. code is the library's error code. On the thread that noticed it.
    virtual void bufferStuck(std::int64_t code) = 0;
};
