#include "inspect/OneBitPalette.h"

#include "platform/base/VectorLevel.h"

#include <algorithm>

#if defined(TINTARIUM_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

// The dots [0, returned) a variant shades; the plain one shades none, leaving every dot to the
// caller's lookups, the reference of the vector variants.
using ShadeSteps = int (*)(const std::uint8_t* const*, int, int, const std::uint8_t*,
                           const std::uint8_t*, const std::uint8_t*, std::uint32_t*);

int ShadeNone(const std::uint8_t* const*, int, int, const std::uint8_t*, const std::uint8_t*,
              const std::uint8_t*, std::uint32_t*) {
    return 0;
}

#if defined(TINTARIUM_X86_VECTORS)
TINTARIUM_TARGET_AVX2 int ShadeAvx2(const std::uint8_t* const* ppRows, int nPlates, int n,
                                    const std::uint8_t* pBlue, const std::uint8_t* pGreen,
                                    const std::uint8_t* pRed, std::uint32_t* pOut) {
    const __m256i blue =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(pBlue)));
    const __m256i green =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(pGreen)));
    const __m256i red =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(pRed)));
    const __m256i alpha = _mm256_set1_epi8(static_cast<char>(0xff));
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        // Plate i's code (its value's top bit) to bit i of each dot's index: the 16-bit shift
        // moves each byte's top bit to bit i of the same byte, and the mask drops the rest.
        __m256i index = _mm256_setzero_si256();
        for (int i = 0; i < nPlates; ++i) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ppRows[i] + x));
            index = _mm256_or_si256(index,
                                    _mm256_and_si256(_mm256_srli_epi16(v, 7 - i),
                                                     _mm256_set1_epi8(static_cast<char>(1 << i))));
        }
        const __m256i b = _mm256_shuffle_epi8(blue, index);
        const __m256i g = _mm256_shuffle_epi8(green, index);
        const __m256i r = _mm256_shuffle_epi8(red, index);
        // B, G, R, 255 per dot; the unpacks work within each 128-bit half, so the pixels come out
        // as dots 0-3 and 16-19, 4-7 and 20-23, 8-11 and 24-27, 12-15 and 28-31.
        const __m256i bgLow = _mm256_unpacklo_epi8(b, g), bgHigh = _mm256_unpackhi_epi8(b, g);
        const __m256i raLow = _mm256_unpacklo_epi8(r, alpha),
                      raHigh = _mm256_unpackhi_epi8(r, alpha);
        const __m256i p0 = _mm256_unpacklo_epi16(bgLow, raLow);
        const __m256i p1 = _mm256_unpackhi_epi16(bgLow, raLow);
        const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, raHigh);
        const __m256i p3 = _mm256_unpackhi_epi16(bgHigh, raHigh);
        __m256i* pDst = reinterpret_cast<__m256i*>(pOut + x);
        _mm256_storeu_si256(pDst, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(pDst + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(pDst + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(pDst + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    return x;
}
#endif

} // namespace

OneBitPalette::OneBitPalette(const std::vector<std::uint32_t>& palette) {
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), 16); ++i) {
        m_blue[i] = static_cast<std::uint8_t>(palette[i]);
        m_green[i] = static_cast<std::uint8_t>(palette[i] >> 8);
        m_red[i] = static_cast<std::uint8_t>(palette[i] >> 16);
    }
}

int OneBitPalette::Shade(const std::uint8_t* const* ppRows, int nPlates, int n,
                         std::uint32_t* pOut) const {
    if (nPlates < 1 || nPlates > 4) return 0;
#if defined(TINTARIUM_X86_VECTORS)
    const ShadeSteps steps = Chosen<ShadeSteps>(ShadeNone, ShadeAvx2);
#else
    const ShadeSteps steps = ShadeNone;
#endif
    return steps(ppRows, nPlates, n, m_blue, m_green, m_red, pOut);
}
