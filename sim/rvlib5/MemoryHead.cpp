/*
 * Tracks user buffers registered at numbered slots and moves them through free, filling and
 * blocked states during an acquisition. Host code adds and removes buffers only while no
 * acquisition runs. beginAcquisition() checks sizes and resets every slot; the acquisition thread
 * then claims a free slot, fills it and publishes it as blocked with its picture number, until the
 * host hands it back. Picture numbers let the host find the slot and timestamp of a given picture.
 */
#include "sim/rvlib5/MemoryHead.h"

#include "sim/include/rvlib5.h"

namespace rvsim {

MemoryHead::MemoryHead(std::size_t totalSize, std::size_t slotCount)
    : slots_(slotCount), totalSize_(totalSize) {}

bool MemoryHead::validIndex(int64_t index) const {
    return index >= 0 && static_cast<uint64_t>(index) < slots_.size();
}

int MemoryHead::add(int64_t index, void* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inUse_) return RV_ERR_ACQUISITION_RUNNING;
    if (!validIndex(index) || data == nullptr || size == 0) return RV_ERR_INVALID_PARAMETER;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (slot.data != nullptr) return RV_ERR_INVALID_PARAMETER;
    // This cannot underflow, because add is the only thing that grows addedSize_ and it keeps
    // addedSize_ within totalSize_; with 3000 total and 2000 added, another 1500 is refused.
    if (size > totalSize_ - addedSize_) return RV_ERR_NOT_ENOUGH_MEMORY;
    slot = Slot{static_cast<uint8_t*>(data), size, State::Free, 0, 0};
    addedSize_ += size;
    return RV_OK;
}

int MemoryHead::remove(int64_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inUse_) return RV_ERR_ACQUISITION_RUNNING;
    if (!validIndex(index)) return RV_ERR_INVALID_PARAMETER;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (slot.data == nullptr) return RV_ERR_INVALID_MEMORY;
    addedSize_ -= slot.size;
    slot = Slot{};
    return RV_OK;
}

bool MemoryHead::inUse() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inUse_;
}

int MemoryHead::beginAcquisition(std::size_t frameSize) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inUse_) return RV_ERR_ACQUISITION_RUNNING;
    // Every size is checked before any slot is touched, so a refused start leaves the earlier
    // states as they were.
    for (const auto& slot : slots_) {
        if (slot.data != nullptr && slot.size < frameSize) return RV_ERR_INVALID_MEMORY;
    }
    ringSize_ = 0;
    for (auto& slot : slots_) {
        slot.state = State::Free;
        slot.pictureNumber = 0;
        slot.timestamp = 0;
        // Empty slots stay out of the ring, so indexes may have gaps, and a head with nothing
        // added starts with no free buffer.
        if (slot.data != nullptr) ++ringSize_;
    }
    freeCount_ = ringSize_;
    cursor_ = 0;
    inUse_ = true;
    return RV_OK;
}

// Slot states and picture numbers are kept, so pictures still blocked can be looked up after the
// acquisition ends.
void MemoryHead::endAcquisition() {
    std::lock_guard<std::mutex> lock(mutex_);
    inUse_ = false;
}

int64_t MemoryHead::claimNextFree() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (freeCount_ == 0) return -1;
    // The search is round robin from cursor_: with four added slots and cursor_ at 3, slot 3 is
    // tried first, then slot 0, and the cursor moves past the claimed slot.
    for (std::size_t step = 0; step < slots_.size(); ++step) {
        const std::size_t index = (cursor_ + step) % slots_.size();
        Slot& slot = slots_[index];
        if (slot.data != nullptr && slot.state == State::Free) {
            slot.state = State::Filling;
            // Clearing the number here stops a slot that is being refilled from still answering
            // for the picture it held.
            slot.pictureNumber = 0;
            --freeCount_;
            cursor_ = (index + 1) % slots_.size();
            return static_cast<int64_t>(index);
        }
    }
    return -1;
}

uint8_t* MemoryHead::data(int64_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[static_cast<std::size_t>(index)].data;
}

std::size_t MemoryHead::size(int64_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[static_cast<std::size_t>(index)].size;
}

void MemoryHead::publish(int64_t index, int64_t pictureNumber, uint64_t timestamp) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    slot.state = State::Blocked;
    slot.pictureNumber = pictureNumber;
    slot.timestamp = timestamp;
}

bool MemoryHead::hasFree() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return freeCount_ > 0;
}

std::size_t MemoryHead::freeCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return freeCount_;
}

std::size_t MemoryHead::ringSize() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ringSize_;
}

int MemoryHead::handBack(int64_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validIndex(index)) return RV_ERR_INVALID_PARAMETER;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    // Only published buffers can return; a slot still filling or already free is refused, so
    // freeCount_ is never raised twice for one buffer.
    if (slot.data == nullptr || slot.state != State::Blocked) return RV_ERR_INVALID_VALUE;
    slot.state = State::Free;
    ++freeCount_;
    return RV_OK;
}

int64_t MemoryHead::blockedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t count = 0;
    for (const auto& slot : slots_) {
        if (slot.data != nullptr && slot.state == State::Blocked) ++count;
    }
    return count;
}

int64_t MemoryHead::indexOf(int64_t pictureNumber) const {
    // 0 marks a slot with no picture, so 0 and negative numbers never match; the scan returns the
    // lowest slot that holds the number.
    if (pictureNumber <= 0) return -1;
    for (std::size_t index = 0; index < slots_.size(); ++index) {
        if (slots_[index].data != nullptr && slots_[index].pictureNumber == pictureNumber) {
            return static_cast<int64_t>(index);
        }
    }
    return -1;
}

int64_t MemoryHead::bufferOf(int64_t pictureNumber) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return indexOf(pictureNumber);
}

uint8_t* MemoryHead::dataOf(int64_t pictureNumber) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t index = indexOf(pictureNumber);
    return index < 0 ? nullptr : slots_[static_cast<std::size_t>(index)].data;
}

int MemoryHead::timestampOf(int64_t index, uint64_t& timestamp) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validIndex(index)) return RV_ERR_INVALID_PARAMETER;
    const Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (slot.data == nullptr || slot.pictureNumber == 0) return RV_ERR_NOT_AVAILABLE;
    timestamp = slot.timestamp;
    return RV_OK;
}

}  // namespace rvsim
