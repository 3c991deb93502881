#include "acquisition/PlanarConversion.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#define VAXO_PLANAR_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

// Pixels [begin, end) of a frame of n pixels, one byte at a time.
inline void convertRange(const unsigned char* source, std::uint64_t n, unsigned char* destination,
                         std::uint64_t begin, std::uint64_t end) {
    unsigned char* first = destination;
    unsigned char* second = destination + n;
    unsigned char* third = destination + 2 * n;
    for (std::uint64_t i = begin; i < end; ++i) {
        const unsigned char* pixel = source + 3 * i;
        first[i] = pixel[2];
        second[i] = pixel[1];
        third[i] = pixel[0];
    }
}

#ifdef VAXO_PLANAR_X86

// Byte shuffles that gather one plane of 16 pixels out of the three 16-byte vectors holding
// them: masks[plane][vector][i] picks byte 3i + (2 - plane) of the 48 if that byte lies in the
// given vector, and zero otherwise; OR-ing the three shuffles gives the plane's 16 bytes.
struct ShuffleMasks {
    alignas(16) unsigned char masks[3][3][16];
};

constexpr ShuffleMasks makeShuffleMasks() {
    ShuffleMasks result{};
    for (int plane = 0; plane < 3; ++plane) {
        const int channel = 2 - plane;
        for (int vector = 0; vector < 3; ++vector) {
            for (int i = 0; i < 16; ++i) {
                const int position = 3 * i + channel;
                result.masks[plane][vector][i] = position / 16 == vector
                                                     ? static_cast<unsigned char>(position % 16)
                                                     : static_cast<unsigned char>(0x80);
            }
        }
    }
    return result;
}

constexpr ShuffleMasks kShuffleMasks = makeShuffleMasks();

// How the planes are written: through the cache, or around it with non-temporal stores, which
// need plane addresses aligned to 16 or 32 bytes.
enum class Store { Cached, Stream16, Stream32 };

// The nine masks, loaded once per call.
struct Masks128 {
    __m128i m[3][3];
};

__attribute__((target("ssse3"))) inline Masks128 loadMasks128() {
    Masks128 result;
    for (int plane = 0; plane < 3; ++plane) {
        for (int vector = 0; vector < 3; ++vector) {
            result.m[plane][vector] = _mm_load_si128(
                reinterpret_cast<const __m128i*>(kShuffleMasks.masks[plane][vector]));
        }
    }
    return result;
}

__attribute__((target("ssse3"))) inline __m128i gatherPlane128(const Masks128& masks, int plane,
                                                               __m128i a, __m128i b, __m128i c) {
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, masks.m[plane][0]),
                                     _mm_shuffle_epi8(b, masks.m[plane][1])),
                        _mm_shuffle_epi8(c, masks.m[plane][2]));
}

template <Store Kind>
__attribute__((target("ssse3"))) inline void store128(unsigned char* target, __m128i value) {
    if constexpr (Kind != Store::Cached) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(target), value);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), value);
    }
}

// Converts the 16 pixels at source into the three planes.
template <Store Kind>
__attribute__((target("ssse3"))) inline void convert16(const Masks128& masks,
                                                       const unsigned char* source,
                                                       unsigned char* first, unsigned char* second,
                                                       unsigned char* third) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 32));
    store128<Kind>(first, gatherPlane128(masks, 0, a, b, c));
    store128<Kind>(second, gatherPlane128(masks, 1, a, b, c));
    store128<Kind>(third, gatherPlane128(masks, 2, a, b, c));
}

// The AVX2 kernel takes 32 pixels (96 bytes, three 32-byte loads v0 v1 v2) at a time and regroups
// them by 128-bit lanes: L = (v0.lo, v2.lo), H = (v0.hi, v2.hi), M = v1. Lane 0 of L, H, M then
// holds pixels 0..15 at byte offsets 0, 16, 32 and lane 1 pixels 16..31 at offsets 16, 32, 0.
// Because 16 is not a multiple of 3, the three registers hold three different channels at every
// byte position, so two blends collect all 16 bytes of one channel per lane, and one shuffle puts
// them in pixel order: pixel p of channel c sits at position (3p + c) % 16 in both lanes.
struct Avx2Masks {
    // blendH[c] selects H, blendM[c] then selects M, where that register holds channel c.
    alignas(32) unsigned char blendH[3][32];
    alignas(32) unsigned char blendM[3][32];
    alignas(32) unsigned char order[3][32];
};

constexpr Avx2Masks makeAvx2Masks() {
    Avx2Masks result{};
    // Byte offsets of L, H and M within the 48 bytes of each lane.
    constexpr int kBaseH[2] = {16, 32};
    constexpr int kBaseM[2] = {32, 0};
    for (int channel = 0; channel < 3; ++channel) {
        for (int lane = 0; lane < 2; ++lane) {
            for (int j = 0; j < 16; ++j) {
                const int byte = 16 * lane + j;
                result.blendH[channel][byte] = (kBaseH[lane] + j) % 3 == channel ? 0x80 : 0;
                result.blendM[channel][byte] = (kBaseM[lane] + j) % 3 == channel ? 0x80 : 0;
            }
            for (int pixel = 0; pixel < 16; ++pixel) {
                result.order[channel][16 * lane + pixel] =
                    static_cast<unsigned char>((3 * pixel + channel) % 16);
            }
        }
    }
    return result;
}

constexpr Avx2Masks kAvx2Masks = makeAvx2Masks();

struct Masks256 {
    __m256i blendH[3];
    __m256i blendM[3];
    __m256i order[3];
};

__attribute__((target("avx2"))) inline Masks256 loadMasks256() {
    Masks256 result;
    for (int channel = 0; channel < 3; ++channel) {
        result.blendH[channel] =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kAvx2Masks.blendH[channel]));
        result.blendM[channel] =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kAvx2Masks.blendM[channel]));
        result.order[channel] =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kAvx2Masks.order[channel]));
    }
    return result;
}

// All 32 bytes of one channel in pixel order.
__attribute__((target("avx2"))) inline __m256i gatherChannel256(const Masks256& masks, int channel,
                                                                __m256i low, __m256i high,
                                                                __m256i middle) {
    const __m256i gathered = _mm256_blendv_epi8(
        _mm256_blendv_epi8(low, high, masks.blendH[channel]), middle, masks.blendM[channel]);
    return _mm256_shuffle_epi8(gathered, masks.order[channel]);
}

template <Store Kind>
__attribute__((target("avx2"))) inline void store256(unsigned char* target, __m256i value) {
    if constexpr (Kind == Store::Stream32) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(target), value);
    } else if constexpr (Kind == Store::Stream16) {
        auto* aligned = reinterpret_cast<__m128i*>(target);
        _mm_stream_si128(aligned, _mm256_castsi256_si128(value));
        _mm_stream_si128(aligned + 1, _mm256_extracti128_si256(value, 1));
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), value);
    }
}

// Converts the 32 pixels at source into the three planes at the given addresses.
template <Store Kind>
__attribute__((target("avx2"))) inline void convert32(const Masks256& masks,
                                                      const unsigned char* source,
                                                      unsigned char* first, unsigned char* second,
                                                      unsigned char* third) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 32));
    const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 64));
    const __m256i low = _mm256_permute2x128_si256(v0, v2, 0x20);
    const __m256i high = _mm256_permute2x128_si256(v0, v2, 0x31);
    // The first plane holds the last byte of each pixel.
    store256<Kind>(first, gatherChannel256(masks, 2, low, high, v1));
    store256<Kind>(second, gatherChannel256(masks, 1, low, high, v1));
    store256<Kind>(third, gatherChannel256(masks, 0, low, high, v1));
}

__attribute__((target("ssse3"))) void convertSsse3(const unsigned char* source, std::uint64_t size,
                                                   unsigned char* destination) {
    const std::uint64_t n = size / 3;
    unsigned char* first = destination;
    unsigned char* second = destination + n;
    unsigned char* third = destination + 2 * n;
    const Masks128 masks = loadMasks128();
    std::uint64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        convert16<Store::Cached>(masks, source + 3 * i, first + i, second + i, third + i);
    }
    convertRange(source, n, destination, i, n);
}

// Pixels [begin, end) with AVX2, then the rest below 32 pixels with one SSE block and bytes.
template <Store Kind>
__attribute__((target("avx2"))) void convertAvx2Range(const unsigned char* source, std::uint64_t n,
                                                      unsigned char* destination,
                                                      std::uint64_t begin) {
    unsigned char* first = destination;
    unsigned char* second = destination + n;
    unsigned char* third = destination + 2 * n;
    const Masks256 masks = loadMasks256();
    std::uint64_t i = begin;
    for (; i + 32 <= n; i += 32) {
        convert32<Kind>(masks, source + 3 * i, first + i, second + i, third + i);
    }
    if (i + 16 <= n) {
        convert16<Kind>(loadMasks128(), source + 3 * i, first + i, second + i, third + i);
        i += 16;
    }
    convertRange(source, n, destination, i, n);
}

__attribute__((target("avx2"))) void convertAvx2(const unsigned char* source, std::uint64_t size,
                                                 unsigned char* destination) {
    convertAvx2Range<Store::Cached>(source, size / 3, destination, 0);
}

// Non-temporal stores bypass the cache but need aligned addresses. The three planes start n bytes
// apart, so they are aligned together only when n is a multiple of the alignment; then a few
// pixels converted byte by byte align all three at once. Other sizes take the cached stores.
__attribute__((target("avx2"))) void convertAvx2Streaming(const unsigned char* source,
                                                          std::uint64_t size,
                                                          unsigned char* destination) {
    const std::uint64_t n = size / 3;
    const std::uint64_t alignment = n % 32 == 0 ? 32 : n % 16 == 0 ? 16 : 0;
    if (alignment == 0) {
        convertAvx2Range<Store::Cached>(source, n, destination, 0);
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(destination);
    std::uint64_t head = (alignment - address % alignment) % alignment;
    if (head > n) {
        head = n;
    }
    convertRange(source, n, destination, 0, head);
    if (alignment == 32) {
        convertAvx2Range<Store::Stream32>(source, n, destination, head);
    } else {
        convertAvx2Range<Store::Stream16>(source, n, destination, head);
    }
    // Orders the weakly ordered streaming stores before whatever the caller publishes next.
    _mm_sfence();
}

#endif  // VAXO_PLANAR_X86

// Size in bytes of the processor's level-2 cache (its largest per-core cache) as CPUID describes
// it, 0 when it does not.
std::uint64_t secondLevelCacheSize() {
#ifdef VAXO_PLANAR_X86
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) {
        return 0;
    }
    // AMD and Hygon describe their caches in leaf 0x8000001D, Intel in leaf 4; same layout.
    const bool amdLayout = (ebx == 0x68747541 && edx == 0x69746e65 && ecx == 0x444d4163) ||
                           (ebx == 0x6f677948 && edx == 0x6e65476e && ecx == 0x656e6975);
    unsigned int leaf = 4;
    if (amdLayout) {
        leaf = 0x8000001D;
        if (__get_cpuid(0x80000000, &eax, &ebx, &ecx, &edx) == 0 || eax < leaf) {
            return 0;
        }
    } else if (eax < leaf) {
        return 0;
    }
    for (unsigned int index = 0; index < 16; ++index) {
        __cpuid_count(leaf, index, eax, ebx, ecx, edx);
        if ((eax & 0x1f) == 0) {
            break;
        }
        const unsigned int type = eax & 0x1f;  // 1 data, 2 instructions, 3 unified
        if (((eax >> 5) & 0x7) != 2 || type == 2) {
            continue;
        }
        const std::uint64_t ways = (ebx >> 22) + 1;
        const std::uint64_t partitions = ((ebx >> 12) & 0x3ff) + 1;
        const std::uint64_t lineSize = (ebx & 0xfff) + 1;
        const std::uint64_t sets = static_cast<std::uint64_t>(ecx) + 1;
        return ways * partitions * lineSize * sets;
    }
#endif
    return 0;
}

struct Dispatch {
    PlanarConversionKernel regular;
    PlanarConversionKernel large;
    std::uint64_t threshold;
};

Dispatch chooseKernels() {
    const std::uint64_t cache = secondLevelCacheSize();
    const std::uint64_t threshold = cache != 0 ? cache : 1024u * 1024u;
#ifdef VAXO_PLANAR_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return {convertAvx2, convertAvx2Streaming, threshold};
    }
    if (__builtin_cpu_supports("ssse3")) {
        return {convertSsse3, convertSsse3, threshold};
    }
#endif
    return {rgb8PackedToPlanarScalar, rgb8PackedToPlanarScalar, threshold};
}

const Dispatch& dispatch() {
    static const Dispatch chosen = chooseKernels();
    return chosen;
}

}  // namespace

void rgb8PackedToPlanarScalar(const unsigned char* source, std::uint64_t size,
                              unsigned char* destination) {
    convertRange(source, size / 3, destination, 0, size / 3);
}

void rgb8PackedToPlanar(const unsigned char* source, std::uint64_t size,
                        unsigned char* destination) {
    const Dispatch& chosen = dispatch();
    (size > chosen.threshold ? chosen.large : chosen.regular)(source, size, destination);
}

std::uint64_t planarStreamingThreshold() { return dispatch().threshold; }

std::vector<PlanarConversionVariant> availablePlanarConversions() {
    std::vector<PlanarConversionVariant> variants{{"scalar", rgb8PackedToPlanarScalar}};
#ifdef VAXO_PLANAR_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) {
        variants.push_back({"ssse3", convertSsse3});
    }
    if (__builtin_cpu_supports("avx2")) {
        variants.push_back({"avx2", convertAvx2});
        variants.push_back({"avx2Streaming", convertAvx2Streaming});
    }
#endif
    return variants;
}
