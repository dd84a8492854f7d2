#include "prn/SlotDecoder.h"

#include "prn/DotCodes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// For every byte value, the dot values of its codes laid out as they go into the row (dot 0 at
// the lowest address), so that a whole byte decodes with one table load and one store.
template <unsigned Bits, typename Entry> constexpr std::array<Entry, 256> MakeByteTable() {
    static_assert(sizeof(Entry) * Bits == 8, "one entry holds the dots of one byte");
    std::array<Entry, 256> table{};
    for (unsigned nByte = 0; nByte < 256; ++nByte) {
        Entry entry = 0;
        for (unsigned i = 0; i < 8 / Bits; ++i) {
            const unsigned nCode = (nByte >> (8 - Bits * (i + 1))) & DotCodes::MaxCode(Bits);
            entry |= static_cast<Entry>(static_cast<Entry>(DotCodes::ReadBackValue(Bits, nCode))
                                        << (8 * i));
        }
        table[nByte] = entry;
    }
    return table;
}

constexpr std::array<std::uint64_t, 256> kOneBitDots = MakeByteTable<1, std::uint64_t>();
constexpr std::array<std::uint32_t, 256> kTwoBitDots = MakeByteTable<2, std::uint32_t>();
constexpr std::array<std::uint16_t, 256> kFourBitDots = MakeByteTable<4, std::uint16_t>();

template <unsigned Bits, typename Entry>
void DecodeWithTable(const std::array<Entry, 256>& table, const std::uint8_t* pSlot,
                     std::size_t nSlotBytes, std::uint8_t* pRow, std::size_t nWidth) {
    constexpr std::size_t nDotsPerByte = 8 / Bits;
    const std::size_t nWholeBytes = std::min(nSlotBytes, nWidth / nDotsPerByte);
    for (std::size_t i = 0; i < nWholeBytes; ++i)
        std::memcpy(pRow + i * nDotsPerByte, &table[pSlot[i]], nDotsPerByte);
    std::size_t x = nWholeBytes * nDotsPerByte;
    if (x < nWidth && nWholeBytes < nSlotBytes) {
        // The last data byte holds fewer dots than it could; its low bits are ignored.
        const Entry entry = table[pSlot[nWholeBytes]];
        std::memcpy(pRow + x, &entry, nWidth - x);
        x = nWidth;
    }
    std::memset(pRow + x, 0, nWidth - x);
}

} // namespace

void DecodeSlot(const std::uint8_t* pSlot, std::size_t nSlotBytes, unsigned nColorBit,
                std::uint8_t* pRow, std::size_t nWidth) {
    if (nWidth == 0) return;
    switch (nColorBit) {
    case 1:
        DecodeWithTable<1>(kOneBitDots, pSlot, nSlotBytes, pRow, nWidth);
        break;
    case 2:
        DecodeWithTable<2>(kTwoBitDots, pSlot, nSlotBytes, pRow, nWidth);
        break;
    case 4:
        DecodeWithTable<4>(kFourBitDots, pSlot, nSlotBytes, pRow, nWidth);
        break;
    case 8: {
        const std::size_t nCopied = std::min(nSlotBytes, nWidth);
        if (nCopied > 0) std::memcpy(pRow, pSlot, nCopied);
        std::memset(pRow + nCopied, 0, nWidth - nCopied);
        break;
    }
    default:
        std::memset(pRow, 0, nWidth);
        break;
    }
}
