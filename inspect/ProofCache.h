#pragma once
// The colours a worker transformed lately, for one set of proof colours: neighbouring pixels of a
// proof mostly share their inks, and a lookup costs far less than the colour transform. Misses
// are gathered and transformed in one call. One per thread: it is not shared.
#include <cstdint>
#include <vector>

class ProofTransform;

class ProofCache {
public:
    // n pixels of 8-bit CMYK (4 bytes a pixel) to 0xffRRGGBB by the transform, whose results this
    // cache keeps under nOwnerId (a cache given another owner forgets what it held).
    void ToRgb(const ProofTransform& transform, std::uint64_t nOwnerId, const std::uint8_t* pCmyk,
               int n, std::uint32_t* pOut);

private:
    static constexpr unsigned kSlotBits = 16;

    std::uint64_t m_nOwner = 0;
    std::vector<std::uint32_t> m_keys;    // the CMYK of each slot, as one word
    std::vector<std::uint32_t> m_colours; // its colour, 0 while the slot is empty
    std::vector<std::uint8_t> m_missCmyk, m_missRgb;
    std::vector<int> m_missAt;
};
