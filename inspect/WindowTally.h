#pragma once
// The total ink over a square sampling window around every dot of a rectangle, tallied as the
// selection statistics report it: the largest window total (as a sum over its count of dots) and
// the dots whose total is above the limit. Rows arrive from top to bottom, one at a time, so that
// a job can be fed band by band: the per-dot totals of the last window's rows are kept in a ring
// (the only context carried across band edges), column sums over them are updated row by row,
// and window sums across each row come from running column sums. 64-bit counters; the limit is
// compared in integers.
#include <cstdint>
#include <vector>

struct TotalTally {
    std::uint64_t nBestSum = 0;
    std::uint64_t nBestDots = 1;
    std::uint64_t nAbove = 0;

    void Offer(std::uint64_t nSum, std::uint64_t nDots) {
        if (nSum * nBestDots > nBestSum * nDots) nBestSum = nSum, nBestDots = nDots;
    }
    void Merge(const TotalTally& other) {
        Offer(other.nBestSum, other.nBestDots);
        nAbove += other.nAbove;
    }
};

// Each layer's dot values added up, and its dots above 0, over some rows.
struct LayerTally {
    std::uint64_t nSum = 0;
    std::uint64_t nInked = 0;

    void Merge(const LayerTally& other) {
        nSum += other.nSum;
        nInked += other.nInked;
    }
};

class WindowTally {
public:
    // Windows of (2 nHalf + 1) dots square, clipped at the edges of a job of nJobWidth x
    // nJobHeight dots, around the dots of columns [nX, nX + nWidth) and rows [nY, nY + nHeight)
    // (inside the job); the per-dot total sums layers [0, nLayers). A dot's total is over the
    // limit when 100 x its sum > nScaledLimit x its dots. Dot values are multiples of nStep (the
    // value of one code step); windows whose most codes fit in 15 bits are summed in codes, in
    // 16 bits, twice the sums a vector holds.
    WindowTally(int nJobWidth, int nJobHeight, int nLayers, int nX, int nY, int nWidth, int nHeight,
                int nHalf, std::uint64_t nScaledLimit, unsigned nStep = 1);

    // The rows the windows reach, [FirstRow(), EndRow()), each to be added once and in order.
    int FirstRow() const { return m_nFirstRow; }
    int EndRow() const { return m_nEndRow; }
    // Every tallied row counted: all of [FirstRow(), EndRow()) added.
    bool Done() const { return m_nNextIn == m_nEndRow; }

    // Adds row y, the row after the one added last; ppRows[l] points at column 0 of row y of
    // layer l. With pLayers (one entry per layer), also adds up the layers' dots of the tallied
    // columns when y is a tallied row.
    void AddRow(int y, const std::uint8_t* const* ppRows, LayerTally* pLayers);

    const TotalTally& Tally() const { return m_tally; }

private:
    // The per-dot totals of a row over the table's columns into pOut; with pLayers, the layers'
    // figures of the tallied columns too.
    void RowTotals(const std::uint8_t* const* ppRows, std::uint16_t* pOut,
                   LayerTally* pLayers) const;
    // Narrow: the row's totals, in codes, replace those in pSlot in the column sums, which pSlot
    // then keeps, in one pass over the row where the processor can; with pLayers, the layers'
    // figures of the tallied columns too.
    void ReplaceRowNarrow(const std::uint8_t* const* ppRows, std::uint16_t* pSlot,
                          LayerTally* pLayers);
    std::uint16_t* Slot(int y) {
        return m_ring.data() + static_cast<std::size_t>(y % (2 * m_nHalf + 1)) * m_nCols;
    }
    void Subtract(int y);
    // The column sums take in the totals pT (in codes when narrow), or take out a slot's.
    void AddToColumns(const std::uint16_t* pT);
    void ReplaceInColumns(std::uint16_t* pSlot, const std::uint16_t* pNew);
    // Tallies the row m_nNextOut from the column sums of the rows now in them.
    void TallyRow();
    void TallyRowNarrow();

    int m_nJobWidth, m_nJobHeight, m_nLayers, m_nX, m_nY, m_nWidth, m_nHeight, m_nHalf;
    std::uint64_t m_nScaledLimit;
    unsigned m_nStep;
    bool m_bNarrow;             // column sums in codes, 16 bits
    int m_nLeft, m_nCols;       // the columns the windows reach: [m_nLeft, m_nLeft + m_nCols)
    int m_nFirstRow, m_nEndRow; // the rows they reach
    int m_nNextIn;              // the row to add next
    int m_nLow;                 // the column sums hold rows [m_nLow, m_nNextIn)
    int m_nNextOut;             // the tallied row to count next
    std::vector<std::uint16_t> m_ring;     // per-dot totals of the window's rows, row y at y % side
                                           // (in codes when narrow)
    std::vector<std::uint32_t> m_column;   // the column sums over the window's rows
    std::vector<std::uint32_t> m_prefix;   // running sums of the column sums (wrapping)
    std::vector<std::uint16_t> m_new;      // the per-dot totals of the row coming in
    std::vector<std::uint16_t> m_column16; // narrow: the column sums, in codes
    std::vector<std::uint16_t> m_windows16; // narrow: the window sums of a row, in codes
    std::vector<std::uint16_t> m_scratch16; // narrow: the runs they are built from
    TotalTally m_tally;
};
