#pragma once
// Compares two jobs dot by dot, row by row as both are read: aligned at their top-left dot, over
// every layer either has. Codes of different depths are compared in ink, exactly (c_a x max_b =
// c_b x max_a); where only one job has a dot (outside the other's size, or on a layer only one
// has), an inked dot there counts as changed. Per plate: the changed dots, each job's ink, and
// the regions of changed dots.
#include "prn/PrnHeader.h"
#include "reduce/ChangeRegions.h"

#include <cstdint>
#include <string>
#include <vector>

struct PlateComparison {
    std::uint64_t nChanged = 0;
    double dChangedShare = 0; // of the larger job's area
    // Mean ink %, over each job's own area (0 where it lacks the plate).
    double dInkA = 0;
    double dInkB = 0;
    std::uint64_t nRegions = 0;        // regions of changed dots (see ChangeRegions)
    std::vector<ChangeRegion> regions; // the largest, the most dots first
};

class JobComparison {
public:
    // The nKeptRegions largest regions of changed dots of each plate are kept.
    JobComparison(const PrnHeader& a, const PrnHeader& b, std::size_t nKeptRegions = 100);

    // The header differences, in words ("width 120 against 100 dots"); none for equal headers.
    const std::vector<std::string>& Differences() const { return m_differences; }

    // Row y of every layer of each job (8-bit dot values as the reader decodes them; nullptr for
    // a row or a layer the job does not have), rows in order from 0 to the larger height.
    void AddRow(int y, const std::uint8_t* const* ppA, const std::uint8_t* const* ppB);

    int PlateCount() const { return static_cast<int>(m_plates.size()); }
    int RowCount() const { return m_nRows; }
    // Closes the regions; call once after the last row.
    void Finish();
    // The figures, once every row has been added and Finish called.
    std::vector<PlateComparison> Plates() const;
    std::uint64_t ChangedDots() const;
    // Headers equal and no dot changed.
    bool Identical() const { return m_differences.empty() && ChangedDots() == 0; }

private:
    struct Side {
        int nWidth = 0, nHeight = 0, nLayers = 0;
        unsigned nBits = 1;
        unsigned nMax = 1;
        std::uint8_t code[256] = {}; // the code of each dot value
    };
    struct Counts {
        std::uint64_t nChanged = 0;
        std::uint64_t nSumA = 0, nSumB = 0; // codes added up
    };
    static Side SideOf(const PrnHeader& h);

    Side m_a, m_b;
    int m_nRows = 0;
    std::vector<std::string> m_differences;
    std::vector<Counts> m_plates;
    std::vector<ChangeRegions> m_regions;
    std::vector<int> m_changedAt; // a plate's changed dots along the row
    std::vector<ChangeRegions::Run> m_runs;
};
