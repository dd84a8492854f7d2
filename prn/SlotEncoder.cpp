#include "prn/SlotEncoder.h"

#include "prn/DotCodes.h"

#include <cstring>

namespace {

// Eight dots at a time in one 64-bit word, dot 0 in the lowest byte (the row's byte order).
constexpr std::uint64_t kLowBits1 = 0x0101010101010101ull;
constexpr std::uint64_t kLowBits2 = 0x0303030303030303ull;
constexpr std::uint64_t kLowBits4 = 0x0F0F0F0F0F0F0F0Full;
constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;

std::uint64_t Load(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void Store(std::uint8_t* p, std::uint64_t w) {
    std::memcpy(p, &w, sizeof w);
}

// DotCodes::StoredValue for eight dots at once, without carries between bytes.
template <unsigned Bits> std::uint64_t StoredValues(std::uint64_t w, bool bInvert) {
    if (bInvert) return ~w;
    if constexpr (Bits == 1) {
        return (w >> 7) & kLowBits1;
    } else if constexpr (Bits == 2) {
        // (3v + 129) >> 8 in 16-bit lanes: 0..42 -> 0, 43..127 -> 1, 128..212 -> 2, 213.. -> 3.
        constexpr std::uint64_t kRound = 0x0081008100810081ull;
        constexpr std::uint64_t kLaneCodes = 0x0003000300030003ull;
        const std::uint64_t nEven = (((w & kEvenBytes) * 3 + kRound) >> 8) & kLaneCodes;
        const std::uint64_t nOdd = ((((w >> 8) & kEvenBytes) * 3 + kRound) >> 8) & kLaneCodes;
        return nEven | (nOdd << 8);
    } else if constexpr (Bits == 4) {
        // (v + 8) >> 4 per byte, the 16 that 248..255 give brought back to 15.
        const std::uint64_t nHigh = (w >> 4) & kLowBits4;
        const std::uint64_t nCarry = (((w & kLowBits4) + 0x0808080808080808ull) >> 4) & kLowBits1;
        const std::uint64_t nCode = nHigh + nCarry;
        return nCode - ((nCode >> 4) & kLowBits1);
    } else {
        return w;
    }
}

// Packs the low Bits bits of eight stored values into Bits bytes at pOut, dot 0 highest.
template <unsigned Bits> void PackEight(std::uint64_t w, std::uint8_t* pOut) {
    if constexpr (Bits == 1) {
        // Moves bit 0 of byte i to bit 63 - i; no two partial products meet, so nothing carries.
        pOut[0] = static_cast<std::uint8_t>(((w & kLowBits1) * 0x8040201008040201ull) >> 56);
    } else if constexpr (Bits == 2) {
        // Per 32-bit half, moves code i (bits 8i) to bits 30 - 2i; nothing else reaches 24..31.
        const std::uint64_t nCodes = w & kLowBits2;
        pOut[0] =
            static_cast<std::uint8_t>((static_cast<std::uint32_t>(nCodes) * 0x40100401u) >> 24);
        pOut[1] = static_cast<std::uint8_t>(
            (static_cast<std::uint32_t>(nCodes >> 32) * 0x40100401u) >> 24);
    } else if constexpr (Bits == 4) {
        const std::uint64_t nPairs =
            (((w & kLowBits4) << 4) | ((w & kLowBits4) >> 8)) & kEvenBytes; // one byte per lane
        const std::uint64_t nHalves = (nPairs | (nPairs >> 8)) & 0x0000FFFF0000FFFFull;
        const auto nBytes = static_cast<std::uint32_t>(nHalves | (nHalves >> 16));
        std::memcpy(pOut, &nBytes, sizeof nBytes);
    } else {
        Store(pOut, w);
    }
}

template <unsigned Bits>
void EncodeRowAt(std::uint8_t* pRow, std::size_t nWidth, bool bInvert, std::uint8_t* pSlot,
                 std::size_t nLineBytes) {
    std::size_t x = 0;
    std::uint8_t* pOut = pSlot;
    for (; x + 8 <= nWidth; x += 8, pOut += Bits) {
        const std::uint64_t nStored = StoredValues<Bits>(Load(pRow + x), bInvert);
        Store(pRow + x, nStored);
        PackEight<Bits>(nStored, pOut);
    }
    if (x < nWidth) {
        // The last 1 to 7 dots: missing dots count as code 0, so the low bits stay 0.
        std::uint8_t tail[8] = {};
        for (std::size_t i = 0; x + i < nWidth; ++i) {
            pRow[x + i] = DotCodes::StoredValue(Bits, bInvert, pRow[x + i]);
            tail[i] = static_cast<std::uint8_t>(pRow[x + i] & DotCodes::MaxCode(Bits));
        }
        std::uint8_t packed[8];
        PackEight<Bits>(Load(tail), packed);
        const std::size_t nTailBytes = ((nWidth - x) * Bits + 7) / 8;
        std::memcpy(pOut, packed, nTailBytes);
        pOut += nTailBytes;
    }
    std::memset(pOut, 0, nLineBytes - static_cast<std::size_t>(pOut - pSlot));
}

} // namespace

void EncodeRow(std::uint8_t* pRow, std::size_t nWidth, unsigned nColorBit, bool bInvert,
               std::uint8_t* pSlot, std::size_t nLineBytes) {
    switch (nColorBit) {
    case 1:
        EncodeRowAt<1>(pRow, nWidth, bInvert, pSlot, nLineBytes);
        break;
    case 2:
        EncodeRowAt<2>(pRow, nWidth, bInvert, pSlot, nLineBytes);
        break;
    case 4:
        EncodeRowAt<4>(pRow, nWidth, bInvert, pSlot, nLineBytes);
        break;
    case 8:
        EncodeRowAt<8>(pRow, nWidth, bInvert, pSlot, nLineBytes);
        break;
    default:
        break;
    }
}
