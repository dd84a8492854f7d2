/*
 * Rows arrive through RowOfA and RowOfB into a ring of kSide slots per plate, keyed by y % kSide.
 * RowDone turns each sample whose window of rows is complete into either kept copies or an
 * asynchronous Count over a mask of plates. At most one count runs at a time, held in m_counting.
 * Slot, MarkChanged, RowDone, Finish and the destructor wait for it first, because it reads the
 * ring and adds to m_counts. Offset reads m_counts once Finish has run.
 */
#include "reduce/OffsetSearch.h"

#include <algorithm>
#include <cstdlib>

OffsetSearch::OffsetSearch(int nPlates, int nRows, bool bPacked, int nCommonWidth)
    : m_nPlates(nPlates), m_nRows(nRows) {
    // One sample per stratum of at least 1000 rows, but never fewer than 64 and never more than
    // the rows. For example, 200000 rows give 200, while 1000 rows give 64.
    const int nSamples = std::min(nRows, std::max(64, (nRows + 999) / 1000));
    // Each sample is the middle of its stratum, computed in 64 bits so that (2k + 1) * nRows
    // cannot overflow. For example, 1000 rows and 64 samples give 7, 23, ..., 992. Strata are at
    // least a row wide, so the samples strictly increase, which IsSampled's binary search relies
    // on.
    for (int k = 0; k < nSamples; ++k)
        m_samples.push_back(static_cast<int>((2 * static_cast<std::int64_t>(k) + 1) * nRows /
                                             (2 * static_cast<std::int64_t>(nSamples))));
    // kSide slots are just enough: a sample at ys needs B's rows ys - kMaxShift through ys +
    // kMaxShift, and row ys + kMaxShift + 1 would overwrite ys - kMaxShift.
    m_ring.resize(static_cast<std::size_t>(nPlates) * kSide);
    for (Pair& pair : m_ring) {
        pair.a.Prepare(bPacked, nCommonWidth);
        pair.b.Prepare(bPacked, nCommonWidth);
    }
    m_blank.Prepare(bPacked, nCommonWidth);
    // All counts start at zero, so a plate never counted ties everywhere and Offset gives it (0,
    // 0).
    m_counts.assign(static_cast<std::size_t>(nPlates) * kSide * kSide, 0);
    m_changed.assign(static_cast<std::size_t>(nPlates), false);
    m_kept.resize(static_cast<std::size_t>(nPlates));
    // Used only to charge kept samples against kDeferredBytes: packed rows are charged by whole
    // 64-dot words plus five, and byte rows by their dots plus a margin of 4 * kMaxShift.
    m_nRowBytes = bPacked ? (static_cast<std::size_t>(nCommonWidth) / 64 + 5) * 8
                          : static_cast<std::size_t>(nCommonWidth) + 4 * kMaxShift;
}

bool OffsetSearch::NeedsRow(int y) const {
    // The first sample whose window has not yet passed y.
    for (std::size_t k = m_nNextSample; k < m_samples.size(); ++k) {
        // Samples ascend, so windows lying wholly above y are skipped, and the first remaining one
        // is the nearest below.
        if (m_samples[k] + kMaxShift < y) continue;
        // y is needed only if it falls inside that window; otherwise it lies above it, in a gap
        // between windows.
        return m_samples[k] - kMaxShift <= y;
    }
    return false;
}

OffsetSearch::~OffsetSearch() {
    // The running count holds this in its lambda, so it must end before the members go.
    WaitForCount();
}

void OffsetSearch::WaitForCount() {
    if (m_counting.valid()) m_counting.get();
}

bool OffsetSearch::IsSampled(int y) const {
    return std::binary_search(m_samples.begin(), m_samples.end(), y);
}

OffsetSearch::Pair& OffsetSearch::Slot(int nPlate, int y) {
    // The running count may still read the slot about to be overwritten.
    WaitForCount();
    Pair& pair =
        m_ring[static_cast<std::size_t>(nPlate) * kSide + static_cast<std::size_t>(y % kSide)];
    // Marks which row the slot now holds, so RowOfBAt and Count can tell a stale slot from the
    // current one.
    pair.y = y;
    return pair;
}

const ShiftableRow* OffsetSearch::RowOfBAt(int nPlate, int y) const {
    // Rows beyond the plate, or rows never handed over, compare as blank.
    if (y < 0 || y >= m_nRows) return &m_blank;
    const Pair& pair =
        m_ring[static_cast<std::size_t>(nPlate) * kSide + static_cast<std::size_t>(y % kSide)];
    // A slot holding another row, for instance one skipped because NeedsRow was false, also gives
    // the blank row.
    return pair.y == y ? &pair.b : &m_blank;
}

void OffsetSearch::CountRows(int nPlate, const ShiftableRow& a, const ShiftableRow* const* ppB) {
    std::uint64_t* pCounts = &m_counts[static_cast<std::size_t>(nPlate) * kSide * kSide];
    // Each dy fills one row of kSide counts, one per dx, in the plate's kSide x kSide block.
    for (int dy = -kMaxShift; dy <= kMaxShift; ++dy)
        ShiftableRow::AddCountsAtEveryShift(a, *ppB[dy + kMaxShift],
                                            pCounts + (dy + kMaxShift) * kSide);
}

void OffsetSearch::Count(int nSample, std::uint32_t nPlates) {
    const int y = m_samples[static_cast<std::size_t>(nSample)];
    for (int p = 0; p < m_nPlates; ++p) {
        // Bit p of the mask selects plate p, so the mask covers at most 32 plates.
        if (!(nPlates >> p & 1u)) continue;
        const Pair& row =
            m_ring[static_cast<std::size_t>(p) * kSide + static_cast<std::size_t>(y % kSide)];
        const ShiftableRow* rows[kSide];
        for (int dy = -kMaxShift; dy <= kMaxShift; ++dy)
            rows[dy + kMaxShift] = RowOfBAt(p, y + dy);
        // A row of A that was never handed over is compared as blank.
        CountRows(p, row.y == y ? row.a : m_blank, rows);
    }
}

void OffsetSearch::MarkChanged(int nPlate) {
    const auto p = static_cast<std::size_t>(nPlate);
    // Repeated calls do nothing: the kept samples are counted only once.
    if (m_changed[p]) return;
    m_changed[p] = true;
    // The counts of this plate may be being added to.
    WaitForCount();
    // Kept samples are counted here on this thread, giving the same counts Count would have given.
    for (const Kept& kept : m_kept[p]) {
        const ShiftableRow* rows[kSide];
        for (int i = 0; i < kSide; ++i)
            rows[i] = &kept.b[static_cast<std::size_t>(i)];
        CountRows(nPlate, kept.a, rows);
    }
    // Returns the plate's share of the budget, which was charged (kSide + 1) rows per sample in
    // RowDone.
    m_nKeptBytes -= m_kept[p].size() * (kSide + 1) * m_nRowBytes;
    // Swapping with an empty vector frees the memory, not just the elements.
    std::vector<Kept>().swap(m_kept[p]);
}

void OffsetSearch::RowDone(int y) {
    // Handles every sample whose last row of B, ys + kMaxShift, is now in. Several can complete at
    // once when RowDone skips rows.
    while (m_nNextSample < m_samples.size() && m_samples[m_nNextSample] + kMaxShift <= y) {
        // Waiting here keeps at most one count running and lets the next one reuse the ring
        // safely.
        WaitForCount();
        const int nSample = static_cast<int>(m_nNextSample++);
        const int ys = m_samples[static_cast<std::size_t>(nSample)];
        std::uint32_t nCountNow = 0;
        for (int p = 0; p < m_nPlates; ++p) {
            const auto l = static_cast<std::size_t>(p);
            // A changed plate is counted at once. An unchanged one is counted at once too if
            // keeping the sample would pass kDeferredBytes.
            if (m_changed[l] || m_nKeptBytes + (kSide + 1) * m_nRowBytes > kDeferredBytes) {
                nCountNow |= 1u << p;
                continue;
            }
            const Pair& row = m_ring[l * kSide + static_cast<std::size_t>(ys % kSide)];
            // Copies the rows, since the ring slots will be overwritten by later rows.
            Kept& kept = m_kept[l].emplace_back();
            kept.a = row.y == ys ? row.a : m_blank;
            for (int dy = -kMaxShift; dy <= kMaxShift; ++dy)
                kept.b.push_back(*RowOfBAt(p, ys + dy));
            m_nKeptBytes += (kSide + 1) * m_nRowBytes;
        }
        // Assigning the new future is safe because the previous one was waited for at the top of
        // this loop.
        if (nCountNow)
            m_counting = std::async(std::launch::async,
                                    [this, nSample, nCountNow] { Count(nSample, nCountNow); });
    }
}

void OffsetSearch::Finish() {
    // Samples whose windows reach past the last row never completed in RowDone; they are counted
    // here with whatever rows were handed over.
    WaitForCount();
    // A plate that never changed needs no offset: its samples are not counted.
    std::uint32_t nChanged = 0;
    for (int p = 0; p < m_nPlates; ++p)
        if (m_changed[static_cast<std::size_t>(p)]) nChanged |= 1u << p;
    // Runs on this thread, because no further rows will overwrite the ring.
    while (m_nNextSample < m_samples.size())
        Count(static_cast<int>(m_nNextSample++), nChanged);
}

std::array<int, 2> OffsetSearch::Offset(int nPlate) const {
    const std::uint64_t* pCounts = &m_counts[static_cast<std::size_t>(nPlate) * kSide * kSide];
    std::array<int, 2> best{0, 0};
    // Starting from (0, 0) makes it win every tie, since a rival must have strictly fewer dots
    // changed.
    std::uint64_t nBest = pCounts[kMaxShift * kSide + kMaxShift];
    for (int dy = -kMaxShift; dy <= kMaxShift; ++dy)
        for (int dx = -kMaxShift; dx <= kMaxShift; ++dx) {
            const std::uint64_t n = pCounts[(dy + kMaxShift) * kSide + dx + kMaxShift];
            const int nDistance = std::abs(dx) + std::abs(dy);
            const int nBestDistance = std::abs(best[0]) + std::abs(best[1]);
            // Equal counts at equal distance keep the first found, scanning dy and then dx from
            // -kMaxShift upward.
            if (n < nBest || (n == nBest && nDistance < nBestDistance)) {
                nBest = n;
                best = {dx, dy};
            }
        }
    return best;
}
