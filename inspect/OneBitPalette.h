#pragma once
// The light of 1-bit dots of up to four plates, from the palette of the 16 combinations of their
// codes, 32 dots at a time from the AVX2 vector level on: each dot's index gathered from the top
// bits of its values, and each channel of its colour looked up in a 16-byte table.
#include <cstdint>
#include <vector>

class OneBitPalette {
public:
    // From the colours (0xffRRGGBB) of every combination of codes, bit i of the index being
    // plate i's code; at most 16.
    explicit OneBitPalette(const std::vector<std::uint32_t>& palette);

    // Shades dots [0, n) of ppRows (one row per plate, nPlates of 1 to 4) into pOut, as the
    // palette gives them for codes value >> 7. Returns how many it did from the start (a multiple
    // of 32, none below the AVX2 level); the caller shades the rest a dot at a time.
    int Shade(const std::uint8_t* const* ppRows, int nPlates, int n, std::uint32_t* pOut) const;

private:
    alignas(16) std::uint8_t m_blue[16] = {};
    alignas(16) std::uint8_t m_green[16] = {};
    alignas(16) std::uint8_t m_red[16] = {};
};
