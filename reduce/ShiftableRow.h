#pragma once
// One row of one plate in the form in which the rows of two jobs are compared at a shift of up to
// kMaxShift dots either way: both jobs at one bit a dot as 64-bit words (the first dot in the
// highest bit), or else as 8-bit keys, a code's ink as code x 255 / largest code, so that codes
// of different depths compare exactly. Dots beyond the row's own width, up to the common width
// of the two jobs, and the margins either side are blank.
#include <cstdint>
#include <vector>

class ShiftableRow {
public:
    static constexpr int kMaxShift = 16;

    // Each row of a comparison is prepared for the same common width (the wider job's).
    void Prepare(bool bPacked, int nCommonWidth);
    // No dot inked: a row or a layer the job lacks.
    void SetBlank();
    // nDots dots as stored at one bit a dot.
    void SetPacked(const std::uint8_t* pBytes, int nDots);
    // nDots 8-bit dot values, each turned into its key by pKeyOfValue (256 entries).
    void SetValues(const std::uint8_t* pValues, int nDots, const std::uint8_t* pKeyOfValue);

    // Dots x (over every x, blank beyond both rows) where a's dot differs from b's dot x + dx.
    static std::uint64_t CountDifferent(const ShiftableRow& a, const ShiftableRow& b, int dx);
    // The same at every shift dx from -kMaxShift to kMaxShift, added to counts[dx + kMaxShift].
    static void AddCountsAtEveryShift(const ShiftableRow& a, const ShiftableRow& b,
                                      std::uint64_t* pCounts);
    // Whether a's dots x0..x1 (inclusive) equal b's dots x + dx, a dot x + dx outside [0,
    // nWidthB) not compared.
    static bool SameOver(const ShiftableRow& a, const ShiftableRow& b, int dx, int x0, int x1,
                         int nWidthB);
    // The dot at x as a key (1 for a set bit), blank outside the row.
    std::uint8_t At(int x) const;

private:
    static constexpr int kMarginWords = 2;
    static constexpr int kMarginKeys = 2 * kMaxShift;
    std::uint64_t Word(int w) const { return m_words[static_cast<std::size_t>(w + kMarginWords)]; }

    bool m_bPacked = false;
    int m_nWidth = 0;
    int m_nWords = 0;
    std::vector<std::uint64_t> m_words; // packed: kMarginWords blank words either side
    std::vector<std::uint8_t> m_keys;   // else: kMarginKeys blank keys either side
};
