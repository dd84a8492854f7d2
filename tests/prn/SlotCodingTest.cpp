// The per-row decoder and encoder against plain per-dot versions of the format's rules.
#include "prn/DotCodes.h"
#include "prn/SlotDecoder.h"
#include "prn/SlotEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// The depths the plain tests loop over; the parameterised suites get the same four from their
// instantiation below.
constexpr unsigned kDepths[] = {1, 2, 4, 8};

// The dot value of code c as the format defines it.
std::uint8_t DotValue(unsigned nColorBit, unsigned nCode) {
    // At 1 and 2 bits codes spread evenly over 0..255 (2-bit code 2 reads 170), but at 4 bits they
    // step by 16, so code 15 reads 240, not 255; 8 bits and any other depth return the code
    // itself.
    switch (nColorBit) {
    case 1:
        return static_cast<std::uint8_t>(nCode * 255);
    case 2:
        return static_cast<std::uint8_t>(nCode * 85);
    case 4:
        return static_cast<std::uint8_t>(nCode * 16);
    default:
        return static_cast<std::uint8_t>(nCode);
    }
}

// Dot by dot: code x sits at bit offset x * nColorBit from the top of the slot.
Bytes ReferenceDecode(const Bytes& slot, unsigned nColorBit, std::size_t nWidth) {
    // Starts all zero, so dots past the slot's end and every dot of an unsupported depth stay
    // zero.
    Bytes row(nWidth, 0);
    if (!DotCodes::IsSupportedDepth(nColorBit)) return row;
    for (std::size_t x = 0; x < nWidth; ++x) {
        const std::size_t nBit = x * nColorBit;
        // Each supported depth divides 8, so a dot never spans two bytes and checking its first
        // byte is enough.
        if (nBit / 8 >= slot.size()) break;
        // Codes are packed from the byte's top bit: at 2 bits, dot 3 has nBit 6, shift 8 - 2 - 6 =
        // 0, and takes the two lowest bits of byte 0.
        const unsigned nCode =
            (slot[nBit / 8] >> (8 - nColorBit - nBit % 8)) & ((1u << nColorBit) - 1);
        row[x] = DotValue(nColorBit, nCode);
    }
    return row;
}

// The code whose read-back value is nearest, found by trying them all; ties to the larger one.
unsigned NearestCode(unsigned nColorBit, unsigned nValue) {
    unsigned nBest = 0;
    // The <= lets a later, larger code win an equal distance: at 4 bits, value 8 is 8 from code 0
    // and 8 from code 1, giving 1; value 255 is nearest 240, code 15.
    for (unsigned c = 0; c < (1u << nColorBit); ++c)
        if (std::abs(int(DotValue(nColorBit, c)) - int(nValue)) <=
            std::abs(int(DotValue(nColorBit, nBest)) - int(nValue)))
            nBest = c;
    return nBest;
}

TEST(DotCodes, CodeOfDotIsTheNearestCodeWithTiesToTheLarger) {
    for (unsigned nColorBit : kDepths)
        for (unsigned v = 0; v < 256; ++v)
            ASSERT_EQ(DotCodes::CodeOfDot(nColorBit, static_cast<std::uint8_t>(v)),
                      NearestCode(nColorBit, v))
                << nColorBit << " bits, dot value " << v;
}

// Each code's read-back value must encode back to that same code at every depth.
TEST(DotCodes, EveryReadBackValueWritesItsOwnCode) {
    for (unsigned nColorBit : kDepths)
        for (unsigned c = 0; c < (1u << nColorBit); ++c)
            EXPECT_EQ(DotCodes::CodeOfDot(nColorBit, DotCodes::ReadBackValue(nColorBit, c)), c);
}

class SlotDecoding : public ::testing::TestWithParam<unsigned> {};

TEST_P(SlotDecoding, MatchesTheDotByDotRuleForEveryWidthAndSlotLength) {
    const unsigned nColorBit = GetParam();
    // Seeded by depth, so each run's slot bytes repeat.
    std::mt19937 random(nColorBit);
    for (std::size_t nWidth = 0; nWidth <= 41; ++nWidth) {
        // Bits are rounded up to whole bytes: 5 dots at 2 bits are 10 bits, 2 bytes.
        const std::size_t nDataBytes = (nWidth * nColorBit + 7) / 8;
        // Empty, half, exact and overlong slots: a short slot must leave its trailing dots zero,
        // and a long one must be read no further than the width.
        for (std::size_t nSlotBytes :
             {std::size_t{0}, nDataBytes / 2, nDataBytes, nDataBytes + 5}) {
            Bytes slot(nSlotBytes);
            for (auto& b : slot)
                b = static_cast<std::uint8_t>(random());
            // Guard bytes around the row catch writes outside it.
            Bytes row(nWidth + 16, 0xEE);
            // Eight 0xEE guard bytes lie on each side of the width the decoder is given.
            DecodeSlot(slot.data(), slot.size(), nColorBit, row.data() + 8, nWidth);
            EXPECT_EQ(Bytes(row.begin() + 8, row.begin() + 8 + static_cast<long>(nWidth)),
                      ReferenceDecode(slot, nColorBit, nWidth))
                << "width " << nWidth << ", slot of " << nSlotBytes << " bytes";
            EXPECT_EQ(Bytes(row.begin(), row.begin() + 8), Bytes(8, 0xEE));
            EXPECT_EQ(Bytes(row.end() - 8, row.end()), Bytes(8, 0xEE));
        }
    }
}

// Dot by dot: what the writer stores and the slot it packs, padding zero.
void ReferenceEncode(Bytes& row, unsigned nColorBit, bool bInvert, Bytes& slot) {
    // Packing only ORs bits in, so this zero fill is what makes every padding bit zero.
    std::fill(slot.begin(), slot.end(), 0);
    for (std::size_t x = 0; x < row.size(); ++x) {
        // Without inversion the row keeps the nearest code, not its value; inverted, it keeps 255
        // minus the value and packs that result's low bits.
        row[x] = bInvert ? static_cast<std::uint8_t>(255 - row[x])
                         : static_cast<std::uint8_t>(NearestCode(nColorBit, row[x]));
        const std::size_t nBit = x * nColorBit;
        // Example at 2 bits, not inverted: value 100 is 15 from 85, its nearest, so the row holds
        // 1 and bits 01 go at shift 8 - 2 - nBit % 8.
        const unsigned nCode = row[x] & ((1u << nColorBit) - 1);
        slot[nBit / 8] |= static_cast<std::uint8_t>(nCode << (8 - nColorBit - nBit % 8));
    }
}

TEST_P(SlotDecoding, EncodingMatchesTheDotByDotRuleForEveryValueAndWidth) {
    const unsigned nColorBit = GetParam();
    std::mt19937 random(100 + nColorBit);
    for (bool bInvert : {false, true}) {
        // Past 256 dots, each width starts its run of consecutive values at a new point, so every
        // value meets every bit position.
        for (std::size_t nWidth = 0; nWidth <= 300; ++nWidth) {
            Bytes row(nWidth);
            for (std::size_t x = 0; x < nWidth; ++x) // every value, in ever-shifting positions
                row[x] = static_cast<std::uint8_t>(nWidth > 256 ? x + nWidth : random());
            // Lines round up to whole 32-bit words: 5 dots at 4 bits are 20 bits, one word, 4
            // bytes; width 0 gives 0.
            const std::size_t nLineBytes = (nWidth * nColorBit + 31) / 32 * 4;
            Bytes expectedRow = row;
            Bytes expectedSlot(nLineBytes);
            ReferenceEncode(expectedRow, nColorBit, bInvert, expectedSlot);

            // The line starts as 0xEE, so the comparison also checks that the encoder writes the
            // padding bytes as zero; the 8 bytes after it must stay untouched.
            Bytes slot(nLineBytes + 8, 0xEE);
            // The encoder rewrites row in place, which the first assertion compares with the codes
            // the reference stored.
            EncodeRow(row.data(), nWidth, nColorBit, bInvert, slot.data(), nLineBytes);
            ASSERT_EQ(row, expectedRow) << "width " << nWidth << (bInvert ? ", inverted" : "");
            ASSERT_EQ(Bytes(slot.begin(), slot.begin() + static_cast<long>(nLineBytes)),
                      expectedSlot)
                << "width " << nWidth << (bInvert ? ", inverted" : "");
            ASSERT_EQ(Bytes(slot.end() - 8, slot.end()), Bytes(8, 0xEE));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, SlotDecoding, ::testing::Values(1u, 2u, 4u, 8u),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

// Depth 3 is not supported: even an all-ones slot must overwrite every 0xEE dot with zero.
TEST(SlotDecodingUnsupportedDepth, LeavesEveryDotZero) {
    const Bytes slot(8, 0xFF);
    Bytes row(20, 0xEE);
    DecodeSlot(slot.data(), slot.size(), 3, row.data(), row.size());
    EXPECT_EQ(row, Bytes(20, 0));
}

} // namespace
