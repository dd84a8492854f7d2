#include "cli/CompositeLight.h"

#include "color/InkToLightTable.h"

#include <cstring>

namespace {

std::uint64_t Load(const std::uint8_t* p) {
    std::uint64_t n;
    std::memcpy(&n, p, sizeof n);
    return n;
}

void Store(std::uint8_t* p, std::uint64_t n) {
    std::memcpy(p, &n, sizeof n);
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

} // namespace

CompositeLight::CompositeLight(unsigned nColorBit) : m_bOneBit(nColorBit == 1) {
    const InkToLightTable& table = InkToLightTable::Get();
    m_nNone = table.UnderBlack(0)[0];
    m_nInk = table.UnderBlack(0)[255];
    m_nBlack = table.UnderBlack(255)[0];
    m_nBoth = table.UnderBlack(255)[255];
}

void CompositeLight::ToPlanes(const std::uint8_t* const pInks[4], std::size_t n,
                              std::uint8_t* const pLight[3]) const {
    const std::uint8_t* pK = pInks[3];
    std::size_t x = 0;
    if (m_bOneBit) {
        // Every byte is 0x00 or 0xFF, so it serves as a mask choosing among the four lights.
        const std::uint64_t nNone = m_nNone * kEveryByte, nInk = m_nInk * kEveryByte;
        const std::uint64_t nBlack = m_nBlack * kEveryByte, nBoth = m_nBoth * kEveryByte;
        for (; x + 8 <= n; x += 8) {
            const std::uint64_t k = Load(pK + x);
            for (int c = 0; c < 3; ++c) {
                const std::uint64_t i = Load(pInks[c] + x);
                Store(pLight[c] + x,
                      (nNone & ~i & ~k) | (nInk & i & ~k) | (nBlack & ~i & k) | (nBoth & i & k));
            }
        }
    }
    const InkToLightTable& table = InkToLightTable::Get();
    for (; x < n; ++x) {
        const std::uint8_t* pUnder = table.UnderBlack(pK[x]);
        for (int c = 0; c < 3; ++c)
            pLight[c][x] = pUnder[pInks[c][x]];
    }
}

void CompositeLight::ToRgb(const std::uint8_t* const pInks[4], std::size_t n,
                           std::uint8_t* pRgb) const {
    const InkToLightTable& table = InkToLightTable::Get();
    const std::uint8_t* pK = pInks[3];
    for (std::size_t x = 0; x < n; ++x) {
        const std::uint8_t* pUnder = table.UnderBlack(pK[x]);
        pRgb[3 * x] = pUnder[pInks[0][x]];
        pRgb[3 * x + 1] = pUnder[pInks[1][x]];
        pRgb[3 * x + 2] = pUnder[pInks[2][x]];
    }
}
