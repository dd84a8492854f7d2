// The composite's colour of a dot: the bit-mask shortcut at one bit a dot gives the light the
// table gives.
#include "reduce/CompositeLight.h"
#include "color/InkToLightTable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// nColorBit is the bits a dot given to CompositeLight; only the 1-bit cases draw dots of just 0 or
// 255.
struct LightCase {
    const char* pszName;
    unsigned nColorBit;
    std::size_t nDots; // not a multiple of the vector width, to reach the tail
};

class CompositeLightTest : public testing::TestWithParam<LightCase> {};

// Ink 3 is black: its dot picks the table row, and each of inks 0 to 2 indexes that row for its
// plane.
TEST_P(CompositeLightTest, PlanesAndRowsAreTheTablesLight) {
    const LightCase& c = GetParam();
    // A fixed seed makes a failure repeat with the same dots.
    std::mt19937 random(7);
    std::vector<std::vector<std::uint8_t>> inks(4, std::vector<std::uint8_t>(c.nDots));
    for (auto& ink : inks)
        for (std::uint8_t& v : ink)
            v = c.nColorBit == 1 ? (random() & 1 ? 255 : 0) : static_cast<std::uint8_t>(random());
    const std::uint8_t* const pInks[4] = {inks[0].data(), inks[1].data(), inks[2].data(),
                                          inks[3].data()};
    std::vector<std::vector<std::uint8_t>> planes(3, std::vector<std::uint8_t>(c.nDots));
    std::uint8_t* const pPlanes[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    std::vector<std::uint8_t> rgb(3 * c.nDots);
    const CompositeLight light(c.nColorBit);
    light.ToPlanes(pInks, c.nDots, pPlanes);
    light.ToRgb(pInks, c.nDots, rgb.data());
    const InkToLightTable& table = InkToLightTable::Get();
    std::size_t nWrong = 0;
    for (std::size_t x = 0; x < c.nDots; ++x)
        for (int p = 0; p < 3; ++p) {
            const std::uint8_t nWant = table.UnderBlack(inks[3][x])[inks[p][x]];
            nWrong += planes[p][x] != nWant;
            // ToRgb interleaves: dot x's plane p is at 3 * x + p, so dot 2's plane 1 is byte 7.
            nWrong += rgb[3 * x + p] != nWant;
        }
    EXPECT_EQ(nWrong, 0u);
}

// 1013 is odd, so no vector width above one divides it. The two-bit case draws full-range bytes
// like the eight-bit one.
const LightCase kLightCases[] = {
    {"OneBit", 1, 1000 + 13},
    {"OneBitShorterThanAVector", 1, 5},
    {"EightBits", 8, 777},
    {"TwoBitsTakeTheTable", 2, 64},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompositeLightTest, testing::ValuesIn(kLightCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Dots [nBegin, nEnd) of rows stored one bit a dot: the light of each is the table's light of
// the decoded dots, wherever the span starts and ends within a byte.
struct PackedSpanCase {
    const char* pszName;
    std::size_t nBegin;
    std::size_t nEnd;
};

class PackedLightTest : public testing::TestWithParam<PackedSpanCase> {};

TEST_P(PackedLightTest, PackedSpanIsTheTablesLight) {
    const PackedSpanCase& c = GetParam();
    // 40 bytes give 320 dots a row, the end of the widest span below.
    constexpr std::size_t kRowBytes = 40;
    std::mt19937 random(11);
    std::vector<std::vector<std::uint8_t>> packed(4, std::vector<std::uint8_t>(kRowBytes));
    for (auto& row : packed)
        for (std::uint8_t& v : row)
            v = static_cast<std::uint8_t>(random());
    const std::uint8_t* const pPacked[4] = {packed[0].data(), packed[1].data(), packed[2].data(),
                                            packed[3].data()};
    const std::size_t nDots = c.nEnd - c.nBegin;
    // One guard byte past the span's end catches a write beyond it.
    std::vector<std::vector<std::uint8_t>> planes(3, std::vector<std::uint8_t>(nDots + 1, 0x5A));
    std::uint8_t* const pPlanes[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    CompositeLight(1).PackedToPlanes(pPacked, c.nBegin, c.nEnd, pPlanes);
    // Dot x is bit 7 - x % 8 of byte x / 8, most significant first: dot 13 is byte 1 shifted right
    // 2. A set bit is full ink, 255.
    const auto ink = [&](int k, std::size_t x) -> std::uint8_t {
        return (packed[k][x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    };
    const InkToLightTable& table = InkToLightTable::Get();
    std::size_t nWrong = 0;
    for (std::size_t x = c.nBegin; x < c.nEnd; ++x)
        for (int p = 0; p < 3; ++p)
            nWrong += planes[p][x - c.nBegin] != table.UnderBlack(ink(3, x))[ink(p, x)];
    EXPECT_EQ(nWrong, 0u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(planes[p][nDots], 0x5A) << "plane " << p << " written past the span";
}

// 3 to 301 starts at bit 3 of byte 0 and ends 5 dots into byte 37, since 301 = 37 * 8 + 5. 13 to
// 136 starts at bit 5 of byte 1 and ends at the boundary 17 * 8. The empty span must write
// nothing, so only the guard is checked.
const PackedSpanCase kPackedSpanCases[] = {
    {"WholeBytes", 0, 320},  {"StartsAndEndsInsideBytes", 3, 301},
    {"InsideOneByte", 2, 6}, {"EndsOnAByteAfterAPartialStart", 13, 136},
    {"Empty", 17, 17},
};

INSTANTIATE_TEST_SUITE_P(Spans, PackedLightTest, testing::ValuesIn(kPackedSpanCases),
                         [](const auto& info) { return std::string(info.param.pszName); });
} // namespace
