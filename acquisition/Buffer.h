#pragma once

#include <cstdint>
#include <functional>

#include "acquisition/ImageGeometry.h"

// One DMA frame buffer: its memory and the function that gives it back to its DMA port.
// Created by the DMA port with make_shared for each buffer of its ring, which owns it; everyone
// else holds weak pointers. Fields are written by the DMA port on the frame-grabber library's
// callback thread before the buffer is queued, and read by the host thread after it was fetched,
// both under the coordinator's mutex.
class Buffer {
  public:
    // Allocates size bytes with malloc; throws std::bad_alloc when they cannot be had.
    explicit Buffer(std::uint64_t size);
    ~Buffer();

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    unsigned char* const data;
    const std::uint64_t size;
    // Time stamp of the last frame filled into this buffer.
    std::uint64_t frameValue = 0;
    // Position in the DMA port's ring, 0 .. count - 1; -1 until the DMA port sets it.
    std::int32_t index = -1;
    // The geometry of the ring this buffer belongs to, set by the DMA port when it makes the
    // ring and never changed: the images in it are of this geometry.
    ImageGeometry geometry;
    // Hands the buffer back to the DMA port so that the hardware may fill it again. Called with
    // the coordinator's mutex held, so it must not take a BufferAccess itself. Calling it unset
    // throws std::bad_function_call.
    std::function<void(Buffer*)> release;
};
