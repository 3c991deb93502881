#pragma once

#include <cstdint>
#include <memory>

class BufferCoordinator;

// What one host thread was told of the next image of one channel by its last description.
struct Description {
    // The ring generation (ring and run) described; 0 once a fetch has used the description.
    std::uint64_t generation = 0;
    // Whether the image was described in planes: the layout the fetch must write.
    bool planar = false;
};

// The calling host thread's descriptions, one per channel it described. Held by the thread
// itself and destroyed when it ends: any number of host threads may come and go, none is ever
// forgotten while it lives, and a thread that the system gives a dead thread's id starts with no
// description at all. Only the owning thread reads or writes its entries.
class ThreadDescriptions {
  public:
    // The calling thread's description of the channel's images, or null when it never described
    // one of them.
    static Description* find(const BufferCoordinator& channel);
    // The calling thread's description of the channel's images, made when missing. Making one
    // also drops the thread's descriptions of channels that no longer exist.
    static Description& of(const std::shared_ptr<BufferCoordinator>& channel);
};
