#pragma once
// The regions of changed dots of a plate, found row by row as the rows come: changed dots at
// most 8 dots apart across and down (|dx| <= 8 and |dy| <= 8) belong to one region. A row's
// changed dots come as runs whose dots are at most 8 apart; runs of the last 8 rows are kept,
// joined by a union of their regions, and a region none of whose runs is among them is closed,
// so memory stays bounded by what 9 rows can hold. The closed regions are counted, and the
// largest kept.
#include "reduce/RowDifference.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

struct ChangeRegion {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // inclusive
    std::uint64_t nDots = 0;
    std::uint64_t nSerial = 0; // the order in which the plate's regions closed
    // Set when the region is a move of what was there by (nMoveX, nMoveY).
    bool bMoved = false;
    int nMoveX = 0, nMoveY = 0;
};

class ChangeRegions {
public:
    // Changed dots at most this far apart belong to one region.
    static constexpr int kReach = 8;

    // Dots [x0, x1] of a row, inclusive, of which nDots changed, no two of them more than
    // kReach apart: the runs the row loops find.
    using Run = RowDifference::DotRun;

    explicit ChangeRegions(std::size_t nKept) : m_nKept(nKept) {}

    // Also keeps every region as it closes, up to nMost of them (for a second look).
    void RecordAll(std::size_t nMost) { m_nRecordMost = nMost; }
    const std::vector<ChangeRegion>& Recorded() const { return m_recorded; }
    std::vector<ChangeRegion> TakeRecorded() { return std::move(m_recorded); }
    // Whether more regions closed than could be recorded.
    bool RecordedTooMany() const { return m_bRecordedTooMany; }

    // The runs of row y (rows in order, runs in order across), possibly none.
    void AddRow(int y, std::span<const Run> runs);
    // Closes every region still open; call once after the last row.
    void Finish();

    std::uint64_t Count() const { return m_nCount; }
    // The largest regions, the most dots first (ties: top to bottom, left to right), at most
    // as many as were to be kept.
    std::vector<ChangeRegion> Largest() const;

private:
    struct StoredRun {
        int x0, x1;
        std::uint64_t nId;
    };
    struct StoredRow {
        int y;
        std::vector<StoredRun> runs;
    };
    struct Open {
        ChangeRegion box;
        int nLastRow = 0;
        std::uint64_t nParent = 0; // itself for a root
    };
    std::uint64_t Find(std::uint64_t nId);
    void Union(std::uint64_t a, std::uint64_t b);
    void Close(ChangeRegion region);

    std::size_t m_nKept;
    std::uint64_t m_nNextId = 0;
    std::uint64_t m_nCount = 0;
    std::vector<StoredRow> m_rows; // the last kReach rows with runs, oldest first
    std::unordered_map<std::uint64_t, Open> m_open;
    std::vector<ChangeRegion> m_largest; // a min-heap by size, at most m_nKept
    std::size_t m_nRecordMost = 0;
    std::vector<ChangeRegion> m_recorded;
    bool m_bRecordedTooMany = false;
};
