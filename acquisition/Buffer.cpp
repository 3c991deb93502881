/*
 * Allocates and frees a buffer's frame memory with malloc and free, refusing sizes that size_t
 * cannot hold with std::bad_alloc.
 */
#include "acquisition/Buffer.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

unsigned char* allocateFrame(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max()) {
        throw std::bad_alloc();
    }
    auto* memory = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
    // malloc of zero bytes may return null, which is not a failure here.
    if (memory == nullptr && size != 0) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

Buffer::Buffer(std::uint64_t size) : data(allocateFrame(size)), size(size) {}

Buffer::~Buffer() { std::free(data); }
