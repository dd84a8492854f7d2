#pragma once
// Compares two jobs' plates by tone instead of dot by dot: each dot's mean ink over an N x N window
// around it (clipped at the edges of the compared area, the dots outside a job blank) in A against
// the same in B, a dot counting as changed when they differ by more than a tolerance in
// percentage points. A re-screened job whose tone is unchanged reads as the same. Only N rows of
// each plate's differences are kept, so memory does not grow with the job.
#include <cstdint>
#include <vector>

class ToneComparison {
public:
    // nSide odd; dTone in percentage points of ink (0 to 100); nTopKey the key of full ink (255,
    // or 1 for jobs of one bit a dot).
    ToneComparison(int nPlates, int nRows, int nCommonWidth, int nSide, double dTone, int nTopKey);

    // Row y of plate nPlate as keys (ink as key / nTopKey), nCommonWidth of each; rows in order,
    // all plates of a row before the next.
    void AddRow(int nPlate, int y, const std::uint8_t* pKeysA, const std::uint8_t* pKeysB);
    // The next row whose windows are complete once row y has been added to every plate (or after
    // the last row, with bLast), -1 when none is: its changed dots are then read by ChangedAt.
    int NextCentre(int y, bool bLast);
    // The dots of centre row yc of the plate whose mean ink differs beyond the tolerance, and
    // whether A has more ink there. AddRow and ChangedAt of different plates may run at once.
    void ChangedAt(int nPlate, int yc, std::vector<int>& at, std::vector<bool>& moreInA);

private:
    const std::int16_t* DifferenceRow(int nPlate, int y) const;
    std::int16_t* Sums(int nPlate); // the plate's column sums, from its first column
    template <class T>
    void FindChanged(const T* pWindows, int nRows, std::vector<int>& at,
                     std::vector<bool>& moreInA) const;

    int m_nPlates, m_nRows, m_nWidth, m_nSide, m_nHalf;
    double m_dLimit; // the tolerance times the full key: a window's limit is it x dots / 100
    int m_nNextCentre = 0;
    std::vector<std::int16_t> m_ring; // per plate, nSide rows of A - B
    // Per plate, the column sums over the current rows (at most 101 x 255: 16 bits hold them).
    std::vector<std::int16_t> m_sums;
    std::size_t m_nSumsStride = 0;          // a plate's sums with their margins
    bool m_bNarrowWindows = false;          // a window's sum fits 16 bits
    std::vector<std::int16_t> m_narrowSums; // scratch: per plate a row's window sums, in 16 bits
    std::vector<std::int32_t> m_windowSums; // or in 32
    std::vector<int> m_window;              // per plate, the first and last row in the sums
};
