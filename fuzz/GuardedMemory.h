#pragma once
// Host memory handed to the adapter with guard bytes on both sides, so that a write outside the
// given region shows; the region itself starts with a marker pattern, so that any write shows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vaxo::fuzz {

class GuardedMemory {
  public:
    static constexpr std::size_t kGuard = 64;
    static constexpr std::uint8_t kGuardByte = 0xA5;
    static constexpr std::uint8_t kMarkerByte = 0x5A;

    explicit GuardedMemory(std::size_t size) : size_(size), bytes_(size + 2 * kGuard, kGuardByte) {
        std::memset(data(), kMarkerByte, size_);
    }

    std::uint8_t* data() { return bytes_.data() + kGuard; }
    const std::uint8_t* data() const { return bytes_.data() + kGuard; }
    char* text() { return reinterpret_cast<char*>(data()); }
    std::size_t size() const { return size_; }

    // Whether both guards are as they were made; aborts the run when not.
    void requireGuardsIntact() const {
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (bytes_[i] != kGuardByte || bytes_[kGuard + size_ + i] != kGuardByte) std::abort();
        }
    }
    // Whether the region still holds nothing but the marker.
    bool untouched() const { return untouched(0, size_); }
    bool untouched(std::size_t offset, std::size_t length) const {
        for (std::size_t i = offset; i < offset + length; ++i) {
            if (data()[i] != kMarkerByte) return false;
        }
        return true;
    }
    // Whether the region holds a NUL-terminated text of at most 255 characters.
    bool holdsHostText() const {
        return std::memchr(data(), 0, size_ < 256 ? size_ : 256) != nullptr;
    }

  private:
    std::size_t size_;
    std::vector<std::uint8_t> bytes_;
};

// A host structure inside guarded memory, starting as the marker pattern.
template <typename T>
class GuardedStruct {
  public:
    GuardedStruct() : memory_(sizeof(T)) {}
    T* get() { return reinterpret_cast<T*>(memory_.data()); }
    T* operator->() { return get(); }
    GuardedMemory& memory() { return memory_; }
    // Whether the bytes of `field` still hold the marker.
    template <typename F>
    bool untouched(const F& field) const {
        const auto offset = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(&field) -
                                                     memory_.data());
        return memory_.untouched(offset, sizeof(F));
    }

  private:
    GuardedMemory memory_;
};

}  // namespace vaxo::fuzz
