#pragma once
// The changes between two jobs reduced for drawing them below one dot per pixel: level k holds
// one texel per 2^k x 2^k dots (fewer at the right and bottom edges), and per plate the OR of the
// DotChange values of the dots it covers, so that a single changed dot marks its texel at every
// level. Two bits a plate: one byte a texel for up to four plates, two for up to eight. The
// finest level is filled row by row as the dots come (AddRow), the coarser ones from it (Finish).
#include <cstdint>
#include <vector>

class DifferenceLevels {
public:
    // Which levels fit: the finest first level (from 1) whose levels take at most nRoom bytes;
    // nFirst 0 when not even the coarsest fit.
    struct Plan {
        int nFirst = 0;
        int nLast = 0;
        std::uint64_t nBytes = 0;
        bool Fits() const { return nFirst > 0; }
    };
    static Plan PlanFor(int nWidth, int nHeight, int nPlates, std::uint64_t nRoom);

    // Empty levels of the plan for a job of nWidth x nHeight dots (the larger of the two jobs')
    // and nPlates plates (1..8). Allocates the finest level now (std::bad_alloc when refused).
    DifferenceLevels(int nWidth, int nHeight, int nPlates, const Plan& plan);

    // Row y (rows in order or not, each once): per plate, n DotChange values of dots [0, n), or
    // nullptr for a plate whose row has no change.
    void AddRow(int y, const std::uint8_t* const* ppChanges, int n);
    // Builds the coarser levels from the finest; call once after the last row.
    void Finish();

    int Plates() const { return m_nPlates; }
    int BytesPerTexel() const { return m_nBytes; }
    int FirstLevel() const { return m_nFirst; }
    int LastLevel() const { return m_nLast; }
    int Width(int k) const;
    int Height(int k) const;
    // Texel row j of level k: Width(k) texels of BytesPerTexel() bytes (plate p at byte p / 4,
    // bits 2 (p % 4) and up).
    const std::uint8_t* Row(int k, int j) const;
    // The packed changes of one texel.
    std::uint16_t Texel(int k, int i, int j) const;

    // The bits of the plates whose bit is set in nPlateMask (bit p for plate p).
    static std::uint16_t PlateBits(std::uint32_t nPlateMask);
    // The DotChange of packed changes, their plates joined.
    static std::uint8_t Joined(std::uint16_t nPacked) {
        std::uint32_t v = nPacked;
        v |= v >> 8;
        v |= v >> 4;
        v |= v >> 2;
        return static_cast<std::uint8_t>(v & 3u);
    }

private:
    int m_nWidth = 0, m_nHeight = 0;
    int m_nPlates = 1;
    int m_nBytes = 1;
    int m_nFirst = 1, m_nLast = 1;
    std::vector<std::vector<std::uint8_t>> m_levels; // levels m_nFirst..m_nLast
};
