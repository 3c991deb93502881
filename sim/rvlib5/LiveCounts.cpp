#include "sim/rvlib5/LiveCounts.h"

namespace rvsim {

namespace {

// Plain globals, zero before any constructor runs: grabbers made during static initialisation of
// a client still count.
std::atomic<uint64_t> liveCounters[static_cast<int>(LiveCounts::Kind::Count)];
std::atomic<uint64_t> reclaimedGrabberCount{0};
std::atomic<uint64_t> reclaimedHeadCount{0};

}  // namespace

std::atomic<uint64_t>& LiveCounts::counter(Kind kind) {
    return liveCounters[static_cast<int>(kind)];
}

void LiveCounts::addReclaimed(uint64_t grabbers, uint64_t memoryHeads) {
    reclaimedGrabberCount.fetch_add(grabbers);
    reclaimedHeadCount.fetch_add(memoryHeads);
}

uint64_t LiveCounts::reclaimedGrabbers() { return reclaimedGrabberCount.load(); }

uint64_t LiveCounts::reclaimedMemoryHeads() { return reclaimedHeadCount.load(); }

}  // namespace rvsim
