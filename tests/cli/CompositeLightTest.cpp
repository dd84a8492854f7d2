// The composite's colour of a dot: the bit-mask shortcut at one bit a dot gives the light the
// table gives.
#include "cli/CompositeLight.h"
#include "color/InkToLightTable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct LightCase {
    const char* pszName;
    unsigned nColorBit;
    std::size_t nDots; // not a multiple of the vector width, to reach the tail
};

class CompositeLightTest : public testing::TestWithParam<LightCase> {};

TEST_P(CompositeLightTest, PlanesAndRowsAreTheTablesLight) {
    const LightCase& c = GetParam();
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
            nWrong += rgb[3 * x + p] != nWant;
        }
    EXPECT_EQ(nWrong, 0u);
}

const LightCase kLightCases[] = {
    {"OneBit", 1, 1000 + 13},
    {"OneBitShorterThanAVector", 1, 5},
    {"EightBits", 8, 777},
    {"TwoBitsTakeTheTable", 2, 64},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompositeLightTest, testing::ValuesIn(kLightCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
