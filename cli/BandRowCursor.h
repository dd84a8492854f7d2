#pragma once
// The rows of a job in order, from the bands of one pass, cut to a rectangle of it: row y of the
// cut is row Y + y of the job from dot X on. Rows of one bit a dot come as stored where the
// reader hands them out so (the cut then starts at dot 0).
#include "cli/CliArgs.h"
#include "prn/PrnBandReader.h"
#include "reduce/JobComparison.h"

#include <array>
#include <functional>

class BandRowCursor {
public:
    // `cut` is the part of the job to give (already cut to the job; may be empty).
    BandRowCursor(PrnBandReader& reader, DotRegion cut) : m_reader(reader), m_cut(cut) {}

    // Row y of the cut of every layer (no row past its last); false when the reader failed first.
    bool Rows(int y, std::array<ComparedRow, kPrnMaxLayers>& rows);
    // Called with each band as it is taken, cut as the rows are (for a picture of the job).
    std::function<void(const PrnBand&)> onBand;

private:
    PrnBandReader& m_reader;
    DotRegion m_cut;
    PrnBand m_band;
    bool m_bAny = false;
};

// The part of a job of nWidth x nHeight dots inside `region`, its size 0 where none is.
DotRegion CutToJob(const DotRegion& region, std::uint32_t nWidth, std::uint32_t nHeight);
