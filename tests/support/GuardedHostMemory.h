#pragma once
// Host image memory as a demanding host allocates it: exactly the bytes it computed from the
// image attributes, placed so that the byte after the last one lies on a page that can be
// neither read nor written. A write of even one byte too many faults at once, in every build,
// instead of landing silently in the next allocation.

#include <cstddef>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vaxo::test {

class GuardedHostMemory {
  public:
    // size may be 0: data() then points at the guard page itself.
    explicit GuardedHostMemory(std::size_t size) : size_(size) {
        const std::size_t page = pageSize();
        const std::size_t dataPages = (size + page - 1) / page;
        mappedBytes_ = (dataPages + 1) * page;
#ifdef _WIN32
        base_ = static_cast<unsigned char*>(
            ::VirtualAlloc(nullptr, mappedBytes_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (base_ == nullptr) throw std::runtime_error("cannot reserve guarded host memory");
        DWORD previous = 0;
        if (!::VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &previous)) {
            ::VirtualFree(base_, 0, MEM_RELEASE);
            throw std::runtime_error("cannot protect the guard page");
        }
#else
        void* mapped = ::mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::runtime_error("cannot map guarded host memory");
        base_ = static_cast<unsigned char*>(mapped);
        if (::mprotect(base_ + dataPages * page, page, PROT_NONE) != 0) {
            ::munmap(base_, mappedBytes_);
            throw std::runtime_error("cannot protect the guard page");
        }
#endif
        data_ = base_ + dataPages * page - size;
    }
    ~GuardedHostMemory() {
#ifdef _WIN32
        ::VirtualFree(base_, 0, MEM_RELEASE);
#else
        ::munmap(base_, mappedBytes_);
#endif
    }
    GuardedHostMemory(const GuardedHostMemory&) = delete;
    GuardedHostMemory& operator=(const GuardedHostMemory&) = delete;

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Fills the memory with one byte, so that untouched bytes can be told from written ones.
    void fill(unsigned char value) { std::memset(data_, value, size_); }

  private:
    static std::size_t pageSize() {
#ifdef _WIN32
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#endif
    }

    std::size_t size_;
    std::size_t mappedBytes_ = 0;
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
};

}  // namespace vaxo::test
