/*
 * Keeps weak buffer pointers in a vector in arrival order: push appends, pop takes the front, and
 * remove matches entries by owner, so expired pointers still match.
 */
#include "acquisition/BufferQueue.h"

#include <algorithm>

namespace {

// Two pointers are the same when neither orders before the other by owner, which also holds for
// expired pointers, unlike comparing locked pointers.
bool sameBuffer(const std::weak_ptr<Buffer>& a, const std::weak_ptr<Buffer>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void BufferQueue::reserve(std::size_t count) { entries_.reserve(count); }

void BufferQueue::push(const std::weak_ptr<Buffer>& buffer) { entries_.push_back(buffer); }

std::weak_ptr<Buffer> BufferQueue::pop() {
    if (entries_.empty()) {
        return {};
    }
    std::weak_ptr<Buffer> oldest = std::move(entries_.front());
    // Erasing the front shifts every later entry, so a pop costs time linear in the queue's
    // length.
    entries_.erase(entries_.begin());
    return oldest;
}

void BufferQueue::remove(const std::weak_ptr<Buffer>& buffer) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::weak_ptr<Buffer>& entry) {
                                      return sameBuffer(entry, buffer);
                                  }),
                   entries_.end());
}

void BufferQueue::clear() { entries_.clear(); }

bool BufferQueue::empty() const { return entries_.empty(); }

std::size_t BufferQueue::size() const { return entries_.size(); }
