#pragma once

#include <cstdint>

// The plain byte-by-byte conversion the vectorised kernels are measured against; built in a
// translation unit of its own with the project's flags (-O2, baseline x86-64).
void byteLoopPackedToPlanar(const unsigned char* source, std::uint64_t size,
                            unsigned char* destination);
