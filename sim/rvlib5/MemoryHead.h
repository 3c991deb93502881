#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/rvlib5/LiveCounts.h"

namespace rvsim {

// A set of user buffers registered for DMA (the RvMemHead handle): a fixed number of slots,
// each empty or holding one user buffer, and the state of each buffer in the acquisition ring.
// Owned by its grabber; a running DmaChannel holds it too. All members are guarded by mutex_
// and may be called from host threads and the acquisition thread.
class MemoryHead {
  public:
    MemoryHead(std::size_t totalSize, std::size_t slotCount);

    // Host operations; each refuses with RV_ERR_ACQUISITION_RUNNING while the head is in use.
    int add(int64_t index, void* data, std::size_t size);
    int remove(int64_t index);
    bool inUse() const;

    // Marks the head in use by an acquisition: every added buffer must hold frameSize bytes;
    // all buffers become free and the ring starts again at buffer 0.
    int beginAcquisition(std::size_t frameSize);
    void endAcquisition();

    // Acquisition thread: claims the next free buffer in ring order (-1 when none is free), then
    // publishes it filled, blocked until handed back.
    int64_t claimNextFree();
    uint8_t* data(int64_t index) const;
    std::size_t size(int64_t index) const;
    void publish(int64_t index, int64_t pictureNumber, uint64_t timestamp);
    bool hasFree() const;
    // Free buffers of the running acquisition, and buffers added when it began.
    std::size_t freeCount() const;
    std::size_t ringSize() const;

    // Gives a blocked buffer (counted from 0) back to the ring.
    int handBack(int64_t index);
    int64_t blockedCount() const;
    // Buffer number holding a picture, or -1.
    int64_t bufferOf(int64_t pictureNumber) const;
    uint8_t* dataOf(int64_t pictureNumber) const;
    int timestampOf(int64_t index, uint64_t& timestamp) const;

  private:
    enum class State { Free, Filling, Blocked };
    struct Slot {
        uint8_t* data = nullptr;  // null: nothing added at this index
        std::size_t size = 0;
        State state = State::Free;
        int64_t pictureNumber = 0;  // 0: holds no picture
        uint64_t timestamp = 0;
    };

    bool validIndex(int64_t index) const;
    int64_t indexOf(int64_t pictureNumber) const;  // with mutex_ held

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::size_t totalSize_;
    // Sum of the sizes of the added buffers, so that adding stays constant time for large rings.
    std::size_t addedSize_ = 0;
    std::size_t cursor_ = 0;  // where the search for the next free buffer starts
    // Kept by beginAcquisition, claimNextFree and handBack so that the acquisition thread's
    // question "is a buffer free?" costs no scan of the ring.
    std::size_t freeCount_ = 0;
    std::size_t ringSize_ = 0;
    bool inUse_ = false;
    const LiveCounts::Token live_{LiveCounts::Kind::MemoryHead};
};

}  // namespace rvsim
