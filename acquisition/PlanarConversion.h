#pragma once

#include <cstdint>
#include <vector>

// Conversion of packed three-byte pixels into three planes in reverse byte order: for
// n = size / 3 pixels with bytes s0 s1 s2, destination[i] = s2, destination[n + i] = s1 and
// destination[2n + i] = s0. Exactly 3n bytes are written; trailing source bytes are ignored.
// Source and destination must not overlap; neither needs any alignment.

// The reference definition, one byte at a time; every other kernel gives the same bytes.
void rgb8PackedToPlanarScalar(const unsigned char* source, std::uint64_t size,
                              unsigned char* destination);

// The fastest kernel this processor runs for a frame of the given size.
void rgb8PackedToPlanar(const unsigned char* source, std::uint64_t size,
                        unsigned char* destination);

using PlanarConversionKernel = void (*)(const unsigned char* source, std::uint64_t size,
                                        unsigned char* destination);

struct PlanarConversionVariant {
    const char* name;
    PlanarConversionKernel kernel;
};

// Every kernel this processor can run, the scalar reference first; for tests and benchmarks.
std::vector<PlanarConversionVariant> availablePlanarConversions();

// Frames larger than this are written with non-temporal stores where the processor allows: the
// size of the level-2 cache (1 MiB where it is unknown). A freshly grabbed frame comes from memory,
// and writing its planes around the cache saves reading the destination first, which is faster
// than cached stores at every size measured; only a frame small enough to stay in the core's own
// cache is left there for the host's next step.
std::uint64_t planarStreamingThreshold();
