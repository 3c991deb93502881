#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "acquisition/Buffer.h"

// Weak pointers to buffers in arrival order. Owned by a BufferCoordinator and changed only
// through a BufferAccess, that is under the coordinator's mutex.
class BufferQueue {
  public:
    // Makes room for count entries, so that push never allocates while frames flow.
    void reserve(std::size_t count);
    void push(const std::weak_ptr<Buffer>& buffer);
    // Removes and returns the oldest entry; an empty pointer when the queue is empty.
    std::weak_ptr<Buffer> pop();
    // Erases every entry that refers to buffer (also when it has expired).
    void remove(const std::weak_ptr<Buffer>& buffer);
    void clear();
    bool empty() const;
    std::size_t size() const;

  private:
    std::vector<std::weak_ptr<Buffer>> entries_;
};
