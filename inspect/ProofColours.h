#pragma once
// The colours of a proof for one depth of job: a colour transform from the inks of an output
// profile to sRGB, with the sRGB of every combination of codes at 1, 2 and 4 bits ready, so that
// dots are looked up rather than transformed one by one, and the 8-bit CMYK of every dot value.
#include "color/ProofTransform.h"

#include <cstdint>
#include <memory>
#include <vector>

class ProofCache;

class ProofColours {
public:
    // The colours of the transform for jobs of nColorBit bits a dot; null without a transform.
    static std::shared_ptr<const ProofColours> Make(std::shared_ptr<const ProofTransform> transform,
                                                    unsigned nColorBit);

    const ProofTransform& Transform() const { return *m_transform; }
    const std::shared_ptr<const ProofTransform>& SharedTransform() const { return m_transform; }
    // The depth whose colours Make gives for jobs of nColorBit bits a dot.
    static unsigned DepthFor(unsigned nColorBit);
    unsigned ColorBit() const { return m_nColorBit; }
    // Tells these colours from any others made in this process, for caches of their results.
    std::uint64_t Id() const { return m_nId; }

    // The 8-bit ink (0 none, 255 full) of a dot value or of a mean of dot values: the value over
    // the full dot's value of the depth, rounded.
    std::uint8_t InkOf(std::uint8_t nValue) const { return m_inkOf[nValue]; }
    // The code of a dot value at the depth.
    std::uint8_t CodeOf(std::uint8_t nValue) const { return m_codeOf[nValue]; }
    // At 1, 2 and 4 bits: 0xffRRGGBB of the codes c, m, y, k; empty table at 8 bits.
    bool HasCodeTable() const { return !m_codeColours.empty(); }
    std::uint32_t CodeColour(unsigned c, unsigned m, unsigned y, unsigned k) const {
        return m_codeColours[c | (m << m_nColorBit) | (y << (2 * m_nColorBit)) |
                             (k << (3 * m_nColorBit))];
    }

    // n pixels of mean dot values (C, M, Y, K, 4 bytes a pixel) to 0xffRRGGBB: each value's ink
    // through the profile, repeated colours taken from the caller's cache.
    void ShadeMeans(const std::uint8_t* pValues, int n, ProofCache& cache,
                    std::uint32_t* pOut) const;
    // n pixels of 8-bit CMYK (4 bytes a pixel) to 0xffRRGGBB, through the cache.
    void ShadeInks(const std::uint8_t* pCmyk, int n, ProofCache& cache, std::uint32_t* pOut) const;

private:
    ProofColours() = default;

    std::shared_ptr<const ProofTransform> m_transform;
    unsigned m_nColorBit = 8;
    std::uint64_t m_nId = 0;
    std::uint8_t m_inkOf[256] = {};
    std::uint8_t m_codeOf[256] = {};
    std::vector<std::uint32_t> m_codeColours;
};
