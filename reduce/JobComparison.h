#pragma once
// Compares two jobs dot by dot, row by row as both are read: aligned at their top-left dot, over
// every layer either has. Codes of different depths are compared in ink, exactly (c_a x max_b =
// c_b x max_a); where only one job has a dot (outside the other's size, or on a layer only one
// has), an inked dot there counts as changed. Rows of one bit a dot may come as stored, and are
// then compared as stored, never decoded. Per plate: the changed dots, each job's ink, the
// regions of changed dots, and the whole-dot offset that leaves the fewest changed dots (found on
// sampled rows; see OffsetSearch). Under a tone window, dots compare by their windows' mean ink
// instead (see ToneComparison).
#include "prn/PrnHeader.h"
#include "reduce/ChangeMap.h"
#include "reduce/ChangeRegions.h"
#include "reduce/OffsetSearch.h"
#include "reduce/RowDifference.h"
#include "reduce/ShiftableRow.h"
#include "reduce/ShiftedComparison.h"
#include "reduce/TonePass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct PlateComparison {
    std::uint64_t nChanged = 0; // moved regions aside
    double dChangedShare = 0;   // of the larger job's area
    // Mean ink %, over each job's own area (0 where it lacks the plate).
    double dInkA = 0;
    double dInkB = 0;
    std::array<int, 2> offset{0, 0};
    std::uint64_t nChangedAfterOffset = 0; // dots, whatever the window
    std::uint64_t nMoved = 0;              // dots of the regions that moved
    std::uint64_t nRegions = 0;            // regions of changed dots (see ChangeRegions)
    std::vector<ChangeRegion> regions;     // the largest, the most dots first
};

// One row of one layer of a job as the band reader hands it out: 8-bit dot values, or the bytes
// of one bit a dot as stored (bPacked). No row where p is null.
struct ComparedRow {
    const std::uint8_t* p = nullptr;
    bool bPacked = false;
};

struct ComparisonOptions {
    std::size_t nKeptRegions = 100;   // the largest regions of each plate kept
    int nWindow = 1;                  // above 1: dots compare by their window's mean ink
    double dTone = 0;                 // the mean ink difference, in points, that is a change
    std::size_t nRecordedRegions = 0; // every region kept for a move check, up to this many
    ChangeMap* pMap = nullptr;        // marked with every changed dot, when given
};

class JobComparison {
public:
    JobComparison(const PrnHeader& a, const PrnHeader& b, ComparisonOptions options = {});
    ~JobComparison();

    // Compares these headers instead of those the jobs are compared by (a part cut from each).
    void CompareHeaders(const PrnHeader& a, const PrnHeader& b);
    // The header differences, in words ("width 120 against 100 dots"); none for equal headers.
    const std::vector<std::string>& Differences() const { return m_differences; }

    // Row y of every layer of each job (nullptr rows for a row the job does not have), rows in
    // order from 0 to the larger height.
    void AddRow(int y, const ComparedRow* pA, const ComparedRow* pB);

    int PlateCount() const { return static_cast<int>(m_plates.size()); }
    int RowCount() const { return m_nRows; }
    // Closes the regions and settles the offsets; call once after the last row.
    void Finish();

    // What a second pass over both files is to find, when anything: the changed dots after each
    // plate's offset where that is not (0, 0), and with nMaxMove the moves of the recorded regions.
    std::optional<ShiftedComparison> SecondPass(int nMaxMove);
    // Row y of a layer of job A (or B) in the form the second pass compares.
    void Shiftable(bool bA, const ComparedRow& row, ShiftableRow& out);
    // Takes the second pass's findings.
    void Adopt(const ShiftedComparison& second);
    // Whether more regions closed than could be recorded for a move check.
    bool RecordedTooMany() const;

    // The figures, once every row has been added and Finish called.
    std::vector<PlateComparison> Plates() const;
    std::uint64_t ChangedDots() const;
    // Headers equal and no dot changed.
    bool Identical() const { return m_differences.empty() && ChangedDots() == 0; }

private:
    struct Side {
        int nWidth = 0, nHeight = 0, nLayers = 0;
        unsigned nBits = 1;
        unsigned nMaxValue = 255;   // the dot value of the largest code
        std::uint8_t key[256] = {}; // each dot value's ink as code x 255 / largest code
        bool bKeyIsValue = true;
    };
    struct Counts {
        std::uint64_t nChanged = 0;
        std::uint64_t nDotChanged = 0;             // dot by dot, whatever the window
        std::uint64_t nSumA = 0, nSumB = 0;        // dot values added up
        std::optional<std::uint64_t> nAfterOffset; // counted after a shift better than none
        bool bOffsetRefuted = false;
        std::uint64_t nMoved = 0;
        std::vector<std::optional<std::array<int, 2>>> moves; // of the recorded regions
    };
    static Side SideOf(const PrnHeader& h);
    const std::uint8_t* Keys(const Side& side, const ComparedRow& row, int nWidth,
                             std::vector<std::uint8_t>& scratch) const;
    void ComparePlate(std::size_t l, int y, const ComparedRow& a, const ComparedRow& b);
    void AddChanges(std::size_t l, int y);
    void AddChangesOf(std::size_t l, int y, const std::vector<int>& at,
                      const std::vector<std::uint8_t>& kinds,
                      std::vector<ChangeRegions::Run>& runs);
    // What the tone windows of a plate found at centre row yc (from either of the pass's threads).
    void AddToneChanges(int nPlate, int yc, const std::vector<int>& at,
                        const std::vector<bool>& moreInA);
    // The plate's offset as the sample finds it, (0, 0) where no shift can do better.
    std::array<int, 2> Offset(std::size_t l) const;

    Side m_a, m_b;
    ComparisonOptions m_options;
    int m_nRows = 0;
    int m_nCommonWidth = 0;
    bool m_bPackedForm = false; // both jobs at one bit a dot
    std::vector<std::string> m_differences;
    std::vector<Counts> m_plates;
    std::vector<ChangeRegions> m_regions;
    std::unique_ptr<OffsetSearch> m_search;
    struct ToneScratch {
        std::vector<std::uint8_t> kinds;
        std::vector<ChangeRegions::Run> runs;
    };
    std::vector<ToneScratch> m_toneScratch; // per plate
    std::mutex m_mapMutex;
    std::unique_ptr<TonePass> m_tone; // declared after what its worker reaches
    std::vector<int> m_changedAt;     // a plate's changed dots along the row
    std::vector<std::uint8_t> m_kinds;
    std::vector<bool> m_moreInA;
    std::vector<ChangeRegions::Run> m_runs;
    std::vector<ChangeRegions::Run> m_dotRuns; // found straight from stored bits
    std::vector<std::uint64_t> m_words;        // a row's differing bits
    std::vector<std::uint8_t> m_scratchA, m_scratchB;
};
