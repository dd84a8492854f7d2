#include "reduce/CompositeLight.h"

#include "color/InkToLightTable.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Each byte of packed dots spread to eight bytes of 0x00 or 0xFF, the first dot (the high bit)
// in the lowest address, as an 8-byte store lays them out.
constexpr std::array<std::uint64_t, 256> MakeSpreadTable() {
    std::array<std::uint64_t, 256> table{};
    for (unsigned nByte = 0; nByte < 256; ++nByte)
        for (unsigned i = 0; i < 8; ++i) {
            const unsigned nShift =
                std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
            if ((nByte >> (7 - i)) & 1u) table[nByte] |= std::uint64_t{0xFF} << nShift;
        }
    return table;
}

constexpr std::array<std::uint64_t, 256> kSpread = MakeSpreadTable();

bool PackedDot(const std::uint8_t* pRow, std::size_t x) {
    return (pRow[x >> 3] >> (7 - (x & 7))) & 1u;
}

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
    if (m_bOneBit) {
        // Every byte is 0x00 or 0xFF, so it serves as a mask choosing among the four lights; the
        // loops are vectorised.
        const std::uint8_t nNone = m_nNone, nInk = m_nInk, nBlack = m_nBlack, nBoth = m_nBoth;
        for (int c = 0; c < 3; ++c) {
            const std::uint8_t* __restrict pI = pInks[c];
            std::uint8_t* __restrict pOut = pLight[c];
            for (std::size_t j = 0; j < n; ++j) {
                const std::uint8_t i = pI[j], k = pK[j];
                pOut[j] = static_cast<std::uint8_t>((nNone & ~i & ~k) | (nInk & i & ~k) |
                                                    (nBlack & ~i & k) | (nBoth & i & k));
            }
        }
        return;
    }
    const InkToLightTable& table = InkToLightTable::Get();
    for (std::size_t x = 0; x < n; ++x) {
        const std::uint8_t* pUnder = table.UnderBlack(pK[x]);
        for (int c = 0; c < 3; ++c)
            pLight[c][x] = pUnder[pInks[c][x]];
    }
}

void CompositeLight::PackedToPlanes(const std::uint8_t* const pPacked[4], std::size_t nBegin,
                                    std::size_t nEnd, std::uint8_t* const pLight[3]) const {
    // A primary's light as a choice among four bytes by its ink's and black's bits, eight dots
    // at once on whole bytes of the rows; the dots before the first whole byte and after the last
    // are chosen one by one.
    const std::uint8_t choice[4] = {m_nNone, m_nInk, m_nBlack, m_nBoth};
    const auto oneDot = [&](std::size_t x) {
        const unsigned nBlack = PackedDot(pPacked[3], x) ? 2 : 0;
        for (int c = 0; c < 3; ++c)
            pLight[c][x - nBegin] = choice[nBlack | (PackedDot(pPacked[c], x) ? 1 : 0)];
    };
    std::size_t x = nBegin;
    for (; x < nEnd && x % 8 != 0; ++x)
        oneDot(x);
    constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
    const std::uint64_t nNone = m_nNone * kEveryByte, nInk = m_nInk * kEveryByte,
                        nBlack = m_nBlack * kEveryByte, nBoth = m_nBoth * kEveryByte;
    // The rows in locals: a store through a byte pointer could otherwise change the pointer
    // arrays, and they would be loaded again after every store.
    const std::uint8_t *pC = pPacked[0], *pM = pPacked[1], *pY = pPacked[2], *pK = pPacked[3];
    std::uint8_t *pRed = pLight[0], *pGreen = pLight[1], *pBlue = pLight[2];
    for (; x + 8 <= nEnd; x += 8) {
        const std::size_t nByte = x >> 3;
        const std::uint64_t k = kSpread[pK[nByte]];
        // The light where the primary's ink is absent and where it is present, under this black.
        const std::uint64_t nWithout = (nNone & ~k) | (nBlack & k);
        const std::uint64_t nWith = (nInk & ~k) | (nBoth & k);
        const std::uint64_t c = kSpread[pC[nByte]], m = kSpread[pM[nByte]], y = kSpread[pY[nByte]];
        const std::uint64_t nRed = (nWithout & ~c) | (nWith & c);
        const std::uint64_t nGreen = (nWithout & ~m) | (nWith & m);
        const std::uint64_t nBlue = (nWithout & ~y) | (nWith & y);
        std::memcpy(pRed + (x - nBegin), &nRed, 8);
        std::memcpy(pGreen + (x - nBegin), &nGreen, 8);
        std::memcpy(pBlue + (x - nBegin), &nBlue, 8);
    }
    for (; x < nEnd; ++x)
        oneDot(x);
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
