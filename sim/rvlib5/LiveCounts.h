#pragma once

#include <atomic>
#include <cstdint>

namespace rvsim {

// How many grabbers, memory heads and acquisition threads exist right now, and what the outermost
// Rv_FreeLibraries had to reclaim because its client never freed it. Tests read these through
// RvSim_getLiveCounts to prove that every load is matched by a release. Atomics only: any thread.
class LiveCounts {
  public:
    enum class Kind { Grabber, MemoryHead, AcquisitionThread, Count };

    // Counts one object of a kind for as long as it lives; a member of the counted object.
    class Token {
      public:
        explicit Token(Kind kind) : kind_(kind) { counter(kind_).fetch_add(1); }
        Token(const Token& other) : kind_(other.kind_) { counter(kind_).fetch_add(1); }
        Token& operator=(const Token&) = delete;
        ~Token() { counter(kind_).fetch_sub(1); }

      private:
        Kind kind_;
    };

    static uint64_t live(Kind kind) { return counter(kind).load(); }
    static void addReclaimed(uint64_t grabbers, uint64_t memoryHeads);
    static uint64_t reclaimedGrabbers();
    static uint64_t reclaimedMemoryHeads();

  private:
    static std::atomic<uint64_t>& counter(Kind kind);
};

}  // namespace rvsim
