#pragma once
// Finds, per plate, the whole-dot shift (dx, dy), each within +-kMaxShift, that leaves the
// fewest dots changed when B's dot (x + dx, y + dy) is matched with A's dot (x, y): every shift is
// tried on a fixed sample of rows spread over the plate (at least 1/1000 of them and at least 64),
// each sampled row of A against the rows of B around it, as the rows come in one pass. Ties go
// to (0, 0), then to the smallest |dx| + |dy|. A sample is counted on a thread of its own while
// the rows that follow are compared; its rows are not written over until it is done. While a plate
// has no changed dot its samples are kept (up to kDeferredBytes) instead of counted: a plate that
// never changes needs no offset, and one that does has them counted when its first change comes.
// The counts are the same either way.
#include "reduce/ShiftableRow.h"

#include <array>
#include <cstdint>
#include <future>
#include <vector>

class OffsetSearch {
public:
    static constexpr int kMaxShift = ShiftableRow::kMaxShift;
    static constexpr int kSide = 2 * kMaxShift + 1;

    // nRows rows in all (the taller job's), rows prepared as ShiftableRow::Prepare has it.
    OffsetSearch(int nPlates, int nRows, bool bPacked, int nCommonWidth);

    // Whether row y (rows in order) is to be handed over: it is near a sampled row.
    bool NeedsRow(int y) const;
    // Whether row y is a sampled row, whose row of A is needed too (of B only the rows around it).
    bool IsSampled(int y) const;
    // Where row y of plate nPlate of each job goes, when NeedsRow(y).
    ShiftableRow& RowOfA(int nPlate, int y) { return Slot(nPlate, y).a; }
    ShiftableRow& RowOfB(int nPlate, int y) { return Slot(nPlate, y).b; }
    ~OffsetSearch();
    // The plate has a changed dot (at the latest in the row about to be done): its samples are
    // counted from now on, those kept first.
    void MarkChanged(int nPlate);
    // Row y has been handed over (or was not needed): the samples it completes are counted.
    void RowDone(int y);
    // After the last row: counts the samples still waiting, of the plates that changed.
    void Finish();
    // What the kept samples may take.
    static constexpr std::size_t kDeferredBytes = 16u << 20;

    // The shift that leaves the fewest changed dots on the sampled rows.
    std::array<int, 2> Offset(int nPlate) const;
    // The sampled rows, in order.
    const std::vector<int>& SampledRows() const { return m_samples; }

private:
    struct Pair {
        ShiftableRow a, b;
        int y = -1; // the row the pair holds
    };
    // A sample of a plate kept uncounted: its row of A and B's rows around it.
    struct Kept {
        ShiftableRow a;
        std::vector<ShiftableRow> b; // kSide, from dy = -kMaxShift
    };
    Pair& Slot(int nPlate, int y);
    const ShiftableRow* RowOfBAt(int nPlate, int y) const;
    void Count(int nSample, std::uint32_t nPlates);
    void CountRows(int nPlate, const ShiftableRow& a, const ShiftableRow* const* ppB);
    void WaitForCount();

    int m_nPlates;
    int m_nRows;
    std::vector<int> m_samples;
    std::size_t m_nNextSample = 0; // the first sample not yet counted
    std::vector<Pair> m_ring;      // kSide rows a plate
    ShiftableRow m_blank;
    // Changed dots per plate and shift: [plate][dy + kMaxShift][dx + kMaxShift].
    std::vector<std::uint64_t> m_counts;
    std::vector<bool> m_changed;           // per plate
    std::vector<std::vector<Kept>> m_kept; // per plate
    std::size_t m_nKeptBytes = 0;
    std::size_t m_nRowBytes = 0;  // what a row takes
    std::future<void> m_counting; // the sample being counted
};
