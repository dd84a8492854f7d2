/*
 * Runs the second pass a row at a time. The caller hands each job's rows to per-plate rings of
 * kSide slots through RowOfA and RowOfB, then calls RowDone, which compares each row of A once B's
 * rows up to kMaxShift below it have arrived. Each comparison adds to the plate's count after its
 * offset and narrows the shifts still possible for each region covering that row. Finish compares
 * the rows left, up to kMaxShift past the last, and closes every region still open.
 */
#include "reduce/ShiftedComparison.h"

#include <algorithm>
#include <cstdlib>

ShiftedComparison::ShiftedComparison(Job a, Job b, bool bPacked, int nCommonWidth,
                                     std::vector<Plate> plates, int nMaxMove)
    : m_jobA(a), m_jobB(b), m_nMaxMove(std::min(nMaxMove, kMaxShift)),
      m_nRows(std::max(a.nHeight, b.nHeight)) {
    // Each plate owns kSide consecutive slots in each ring; a ys entry of -1 marks a slot with no
    // row, which RowAt reads as blank.
    const std::size_t nSlots = plates.size() * kSide;
    for (Ring* pRing : {&m_a, &m_b}) {
        pRing->rows.resize(nSlots);
        pRing->ys.assign(nSlots, -1);
    }
    m_blank.Prepare(bPacked, nCommonWidth);
    for (std::size_t p = 0; p < plates.size(); ++p) {
        PlateState state;
        state.plate = std::move(plates[p]);
        // With no moves allowed, dropping the regions makes NeedsPlate and Compare skip the move
        // check for this plate.
        if (m_nMaxMove == 0) state.plate.regions.clear();
        state.moves.resize(state.plate.regions.size());
        for (std::size_t n = 0; n < state.plate.regions.size(); ++n)
            state.order.push_back(n);
        // Stable, so regions starting on the same row keep their given order; CheckMoves walks
        // this order as y passes each y0.
        std::stable_sort(state.order.begin(), state.order.end(), [&](std::size_t i, std::size_t j) {
            return state.plate.regions[i].y0 < state.plate.regions[j].y0;
        });
        m_plates.push_back(std::move(state));
        if (NeedsPlate(static_cast<int>(p)))
            for (std::size_t s = p * kSide; s < (p + 1) * kSide; ++s) {
                m_a.rows[s].Prepare(bPacked, nCommonWidth);
                m_b.rows[s].Prepare(bPacked, nCommonWidth);
            }
    }
}

bool ShiftedComparison::NeedsPlate(int nPlate) const {
    const PlateState& state = m_plates[static_cast<std::size_t>(nPlate)];
    return state.plate.offset.has_value() || !state.plate.regions.empty();
}

ShiftableRow& ShiftedComparison::Slot(Ring& ring, int nPlate, int y) {
    // Row y overwrites row y - kSide; with kSide 33, rows 5 and 38 share a slot, so rows must
    // arrive in order.
    const std::size_t s =
        static_cast<std::size_t>(nPlate) * kSide + static_cast<std::size_t>(y % kSide);
    ring.ys[s] = y;
    return ring.rows[s];
}

const ShiftableRow& ShiftedComparison::RowAt(const Ring& ring, const Job& job, int nPlate,
                                             int y) const {
    if (y < 0 || y >= job.nHeight) return m_blank;
    const std::size_t s =
        static_cast<std::size_t>(nPlate) * kSide + static_cast<std::size_t>(y % kSide);
    // A slot that has moved on to a later row, or never held one, reads as blank.
    return ring.ys[s] == y ? ring.rows[s] : m_blank;
}

void ShiftedComparison::Compare(int y) {
    for (std::size_t p = 0; p < m_plates.size(); ++p) {
        PlateState& state = m_plates[p];
        const int nPlate = static_cast<int>(p);
        if (state.plate.offset) {
            // Row y of A against row y + dy of B, B's dot x + dx against A's dot x; y runs from
            // -kMaxShift, so B's dots entering across A's edges are counted too.
            const auto [dx, dy] = *state.plate.offset;
            state.nAfterOffset += ShiftableRow::CountDifferent(
                RowAt(m_a, m_jobA, nPlate, y), RowAt(m_b, m_jobB, nPlate, y + dy), dx);
        }
        if (!state.plate.regions.empty()) CheckMoves(state, nPlate, y, false);
    }
}

void ShiftedComparison::CheckMoves(PlateState& state, int nPlate, int y, bool bLast) {
    const std::vector<ChangeRegion>& regions = state.plate.regions;
    // Each region whose first row is reached starts with every shift of up to m_nMaxMove each way
    // except none.
    while (state.nNextRegion < state.order.size() &&
           regions[state.order[state.nNextRegion]].y0 <= y) {
        Checked checked{state.order[state.nNextRegion++], {}};
        for (int dy = -m_nMaxMove; dy <= m_nMaxMove; ++dy)
            for (int dx = -m_nMaxMove; dx <= m_nMaxMove; ++dx)
                if (dx != 0 || dy != 0) checked.shifts.push_back({dx, dy});
        // Nearest first, so that the first left standing is the one reported.
        std::stable_sort(checked.shifts.begin(), checked.shifts.end(),
                         [](const std::array<int, 2>& s, const std::array<int, 2>& t) {
                             // Equal distances keep the loop's order: dy, then dx, from the most
                             // negative.
                             return std::abs(s[0]) + std::abs(s[1]) <
                                    std::abs(t[0]) + std::abs(t[1]);
                         });
        state.active.push_back(std::move(checked));
    }
    for (auto it = state.active.begin(); it != state.active.end();) {
        const ChangeRegion& r = regions[it->nRegion];
        if (y >= r.y0 && y <= r.y1) {
            const ShiftableRow& a = RowAt(m_a, m_jobA, nPlate, y);
            const ShiftableRow& b = RowAt(m_b, m_jobB, nPlate, y);
            std::erase_if(it->shifts, [&](const std::array<int, 2>& s) {
                const auto [dx, dy] = s;
                // A direction is checked only when the partner row lies inside its job, so shifts
                // that carry the region off a job's edge survive on the other direction alone.
                const bool bBInside = y + dy >= 0 && y + dy < m_jobB.nHeight;
                const bool bAInside = y - dy >= 0 && y - dy < m_jobA.nHeight;
                return (bBInside && !ShiftableRow::SameOver(a, RowAt(m_b, m_jobB, nPlate, y + dy),
                                                            dx, r.x0, r.x1, m_jobB.nWidth)) ||
                       (bAInside && !ShiftableRow::SameOver(b, RowAt(m_a, m_jobA, nPlate, y - dy),
                                                            -dx, r.x0, r.x1, m_jobA.nWidth));
            });
        }
        // A region closes after its last row, at Finish, or once no shift is left, in which case
        // its move stays empty.
        if (y >= r.y1 || bLast || it->shifts.empty()) {
            if (!it->shifts.empty()) state.moves[it->nRegion] = it->shifts.front();
            it = state.active.erase(it);
        } else {
            ++it;
        }
    }
}

void ShiftedComparison::RowDone(int y) {
    // Row y - kMaxShift of A has every row of B it is compared with.
    while (m_nNextRow <= y - kMaxShift)
        Compare(m_nNextRow++);
}

void ShiftedComparison::Finish() {
    // Rows of A past the end read blank, so B's dots within kMaxShift below are still counted.
    while (m_nNextRow < m_nRows + kMaxShift)
        Compare(m_nNextRow++);
    for (std::size_t p = 0; p < m_plates.size(); ++p)
        if (!m_plates[p].plate.regions.empty())
            CheckMoves(m_plates[p], static_cast<int>(p), m_nRows, true);
}

// Empty unless the region closed with some shift still standing.
std::optional<std::array<int, 2>> ShiftedComparison::MoveOf(int nPlate, std::size_t n) const {
    return m_plates[static_cast<std::size_t>(nPlate)].moves[n];
}
