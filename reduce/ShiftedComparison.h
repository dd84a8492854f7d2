#pragma once
// The second pass over two jobs, for what needs B's rows around each row of A: the changed dots of
// each plate after its offset, counted exactly over every dot (inked dots that leave or enter
// across a job's edge count as changed), and which regions of changed dots are a move of what was
// there: a region moved by (dx, dy) when every dot of A in its box equals B's dot at (x + dx, y +
// dy) and every dot of B in it equals A's dot at (x - dx, y - dy), dots falling outside the other
// job aside. Rows of both jobs are kept for 2 x kMaxShift + 1 rows only.
#include "reduce/ChangeRegions.h"
#include "reduce/ShiftableRow.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class ShiftedComparison {
public:
    static constexpr int kMaxShift = ShiftableRow::kMaxShift;
    static constexpr int kSide = 2 * kMaxShift + 1;

    struct Job {
        int nWidth = 0, nHeight = 0;
    };
    struct Plate {
        std::optional<std::array<int, 2>> offset; // counted after this shift, when given
        std::vector<ChangeRegion> regions;        // checked for a move, when nMaxMove > 0
    };

    // Rows prepared as ShiftableRow::Prepare has it; moves of up to nMaxMove dots each way.
    ShiftedComparison(Job a, Job b, bool bPacked, int nCommonWidth, std::vector<Plate> plates,
                      int nMaxMove);

    // Whether the plate's rows are needed at all.
    bool NeedsPlate(int nPlate) const;
    // Where row y of each job goes, for every needed plate, rows in order from 0.
    ShiftableRow& RowOfA(int nPlate, int y) { return Slot(m_a, nPlate, y); }
    ShiftableRow& RowOfB(int nPlate, int y) { return Slot(m_b, nPlate, y); }
    // Row y of every needed plate has been handed over.
    void RowDone(int y);
    // After the last row.
    void Finish();

    std::uint64_t ChangedAfterOffset(int nPlate) const { return m_plates[nPlate].nAfterOffset; }
    // The regions of the plate checked for a move, in the order given.
    const std::vector<ChangeRegion>& Regions(int nPlate) const {
        return m_plates[static_cast<std::size_t>(nPlate)].plate.regions;
    }
    // The move of region n of the plate (in the order given), if it is one.
    std::optional<std::array<int, 2>> MoveOf(int nPlate, std::size_t n) const;

private:
    struct Ring {
        std::vector<ShiftableRow> rows; // kSide a plate
        std::vector<int> ys;
    };
    struct Checked {
        std::size_t nRegion;
        std::vector<std::array<int, 2>> shifts; // those still possible
    };
    struct PlateState {
        Plate plate;
        std::uint64_t nAfterOffset = 0;
        std::vector<std::size_t> order; // regions by their first row
        std::size_t nNextRegion = 0;
        std::vector<Checked> active;
        std::vector<std::optional<std::array<int, 2>>> moves;
    };
    ShiftableRow& Slot(Ring& ring, int nPlate, int y);
    const ShiftableRow& RowAt(const Ring& ring, const Job& job, int nPlate, int y) const;
    void Compare(int y); // row y of A against the rows of B around it
    void CheckMoves(PlateState& state, int nPlate, int y, bool bLast);

    Job m_jobA, m_jobB;
    int m_nMaxMove;
    int m_nRows;
    int m_nNextRow = -kMaxShift; // the next row of A compared
    Ring m_a, m_b;
    ShiftableRow m_blank;
    std::vector<PlateState> m_plates;
};
