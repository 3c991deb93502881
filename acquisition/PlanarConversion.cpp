#include "acquisition/PlanarConversion.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#define VAXO_PLANAR_X86 1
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

// Converts the 16 pixels at source into the three planes at offset i; Streaming selects
// non-temporal stores, which need 16-byte aligned plane addresses.
template <bool Streaming>
__attribute__((target("ssse3"))) inline void convert16(const Masks128& masks,
                                                       const unsigned char* source,
                                                       unsigned char* first, unsigned char* second,
                                                       unsigned char* third) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 32));
    unsigned char* planes[3] = {first, second, third};
    for (int plane = 0; plane < 3; ++plane) {
        const __m128i value = gatherPlane128(masks, plane, a, b, c);
        if constexpr (Streaming) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(planes[plane]), value);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[plane]), value);
        }
    }
}

struct Masks256 {
    __m256i m[3][3];
};

__attribute__((target("avx2"))) inline Masks256 loadMasks256() {
    Masks256 result;
    for (int plane = 0; plane < 3; ++plane) {
        for (int vector = 0; vector < 3; ++vector) {
            result.m[plane][vector] = _mm256_broadcastsi128_si256(_mm_load_si128(
                reinterpret_cast<const __m128i*>(kShuffleMasks.masks[plane][vector])));
        }
    }
    return result;
}

__attribute__((target("avx2"))) inline __m256i loadTwo(const unsigned char* low,
                                                       const unsigned char* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Converts the 32 pixels at source: the byte shuffle works within 128-bit lanes, so the low lane
// carries pixels 0..15 and the high lane pixels 16..31, and each result is 32 plane bytes in
// order.
template <bool Streaming>
__attribute__((target("avx2"))) inline void convert32(const Masks256& masks,
                                                      const unsigned char* source,
                                                      unsigned char* first, unsigned char* second,
                                                      unsigned char* third) {
    const __m256i a = loadTwo(source, source + 48);
    const __m256i b = loadTwo(source + 16, source + 64);
    const __m256i c = loadTwo(source + 32, source + 80);
    unsigned char* planes[3] = {first, second, third};
    for (int plane = 0; plane < 3; ++plane) {
        const __m256i value =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, masks.m[plane][0]),
                                            _mm256_shuffle_epi8(b, masks.m[plane][1])),
                            _mm256_shuffle_epi8(c, masks.m[plane][2]));
        if constexpr (Streaming) {
            auto* target = reinterpret_cast<__m128i*>(planes[plane]);
            _mm_stream_si128(target, _mm256_castsi256_si128(value));
            _mm_stream_si128(target + 1, _mm256_extracti128_si256(value, 1));
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[plane]), value);
        }
    }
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
        convert16<false>(masks, source + 3 * i, first + i, second + i, third + i);
    }
    convertRange(source, n, destination, i, n);
}

// Pixels [begin, end) with AVX2, then the rest below 32 pixels with one SSE block and bytes.
template <bool Streaming>
__attribute__((target("avx2"))) void convertAvx2Range(const unsigned char* source, std::uint64_t n,
                                                      unsigned char* destination,
                                                      std::uint64_t begin) {
    unsigned char* first = destination;
    unsigned char* second = destination + n;
    unsigned char* third = destination + 2 * n;
    const Masks256 masks = loadMasks256();
    std::uint64_t i = begin;
    for (; i + 32 <= n; i += 32) {
        convert32<Streaming>(masks, source + 3 * i, first + i, second + i, third + i);
    }
    if (i + 16 <= n) {
        convert16<Streaming>(loadMasks128(), source + 3 * i, first + i, second + i, third + i);
        i += 16;
    }
    convertRange(source, n, destination, i, n);
}

__attribute__((target("avx2"))) void convertAvx2(const unsigned char* source, std::uint64_t size,
                                                 unsigned char* destination) {
    convertAvx2Range<false>(source, size / 3, destination, 0);
}

// Non-temporal stores bypass the cache but need aligned addresses. The three planes start n bytes
// apart, so they are 16-byte aligned together only when n is a multiple of 16; then a few pixels
// converted byte by byte align all three at once. Other sizes take the cached stores.
__attribute__((target("avx2"))) void convertAvx2Streaming(const unsigned char* source,
                                                          std::uint64_t size,
                                                          unsigned char* destination) {
    const std::uint64_t n = size / 3;
    if (n % 16 != 0) {
        convertAvx2Range<false>(source, n, destination, 0);
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(destination);
    std::uint64_t head = (16 - address % 16) % 16;
    if (head > n) {
        head = n;
    }
    convertRange(source, n, destination, 0, head);
    convertAvx2Range<true>(source, n, destination, head);
    // Orders the weakly ordered streaming stores before whatever the caller publishes next.
    _mm_sfence();
}

#endif  // VAXO_PLANAR_X86

struct Dispatch {
    PlanarConversionKernel regular;
    PlanarConversionKernel large;
};

Dispatch chooseKernels() {
#ifdef VAXO_PLANAR_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return {convertAvx2, convertAvx2Streaming};
    }
    if (__builtin_cpu_supports("ssse3")) {
        return {convertSsse3, convertSsse3};
    }
#endif
    return {rgb8PackedToPlanarScalar, rgb8PackedToPlanarScalar};
}

}  // namespace

void rgb8PackedToPlanarScalar(const unsigned char* source, std::uint64_t size,
                              unsigned char* destination) {
    convertRange(source, size / 3, destination, 0, size / 3);
}

void rgb8PackedToPlanar(const unsigned char* source, std::uint64_t size,
                        unsigned char* destination) {
    static const Dispatch dispatch = chooseKernels();
    (size > kPlanarStreamingThreshold ? dispatch.large : dispatch.regular)(source, size,
                                                                           destination);
}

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
