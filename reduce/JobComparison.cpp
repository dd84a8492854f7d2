/*
 * Compares two print jobs plate by plate as their rows arrive, counting ink, changed dots and
 * regions of change for each plate. The constructor turns each header into a Side that maps dot
 * values to comparable keys, lists where the headers differ, and sets up the per-plate regions,
 * the offset search and, with a window above one dot, the tone pass. Each AddRow compares every
 * plate of row y, feeds the offset search and fills the tone pass's keys; Finish closes these
 * passes. SecondPass and Adopt then try shifted plates and moved regions, and Plates and
 * ChangedDots report the counts, net of dots that Adopt found moved.
 */
#include "reduce/JobComparison.h"

#include "prn/DotCodes.h"
#include "reduce/RowDifference.h"

#include <algorithm>
#include <numeric>

namespace {

// Keys that are their own values: a row that needs no turning into keys.
const std::array<std::uint8_t, 256>& Identity() {
    // Built once on first use; Shiftable passes it as the key table because Keys has already
    // turned the row into keys.
    static const std::array<std::uint8_t, 256> identity = [] {
        std::array<std::uint8_t, 256> a{};
        std::iota(a.begin(), a.end(), 0);
        return a;
    }();
    return identity;
}

} // namespace

// Unsupported depths are read as 8 bits. Each key scales a dot's code so that the largest code
// becomes 255: with a largest code of 3 the factor is 85, giving keys 0, 85, 170 and 255.
// bKeyIsValue stays true only if every one of the 256 keys equals its index.
JobComparison::Side JobComparison::SideOf(const PrnHeader& h) {
    Side s;
    s.nWidth = static_cast<int>(h.nWidth);
    s.nHeight = static_cast<int>(h.nHeight);
    s.nLayers = static_cast<int>(h.nColor);
    s.nBits = DotCodes::IsSupportedDepth(h.nColorBit) ? h.nColorBit : 8;
    const unsigned nMax = DotCodes::MaxCode(s.nBits);
    s.nMaxValue = DotCodes::ReadBackValue(s.nBits, nMax);
    for (unsigned v = 0; v < 256; ++v) {
        s.key[v] = static_cast<std::uint8_t>(
            DotCodes::CodeOfDot(s.nBits, static_cast<std::uint8_t>(v)) * (255u / nMax));
        s.bKeyIsValue = s.bKeyIsValue && s.key[v] == v;
    }
    return s;
}

// Clears the list first, so only the latest pair of headers is described; a field adds a line only
// when it differs, such as "width 1000 against 1200 dots".
void JobComparison::CompareHeaders(const PrnHeader& a, const PrnHeader& b) {
    m_differences.clear();
    const auto differ = [this](const char* pszWhat, long long nA, long long nB,
                               const char* pszUnit) {
        if (nA != nB)
            m_differences.push_back(std::string(pszWhat) + " " + std::to_string(nA) + " against " +
                                    std::to_string(nB) + pszUnit);
    };
    differ("layer count", a.nColor, b.nColor, "");
    differ("depth", a.nColorBit, b.nColorBit, " bits a dot");
    differ("width", a.nWidth, b.nWidth, " dots");
    differ("height", a.nHeight, b.nHeight, " dots");
    differ("horizontal resolution", a.nDpiX, b.nDpiX, " dpi");
    differ("vertical resolution", a.nDpiY, b.nDpiY, " dpi");
}

// Rows run to the taller job and plates to the job with more layers, so the extra rows and plates
// of one job are compared against blanks. Packed form holds only when both jobs are 1 bit a dot,
// and the tone pass then counts keys of 0 and 1 rather than 0 and 255.
JobComparison::JobComparison(const PrnHeader& a, const PrnHeader& b, ComparisonOptions options)
    : m_a(SideOf(a)), m_b(SideOf(b)), m_options(options) {
    CompareHeaders(a, b);
    // Where one job's value would be the other's key (values match keys at 1, 2 and 8 bits, not at
    // 4), both are compared as keys.
    if (m_a.nBits == m_b.nBits) m_a.bKeyIsValue = m_b.bKeyIsValue = true;
    m_nRows = std::max(m_a.nHeight, m_b.nHeight);
    m_nCommonWidth = std::max(m_a.nWidth, m_b.nWidth);
    m_bPackedForm = m_a.nBits == 1 && m_b.nBits == 1;
    const std::size_t nPlates = static_cast<std::size_t>(std::max(m_a.nLayers, m_b.nLayers));
    m_plates.resize(nPlates);
    m_regions.assign(nPlates, ChangeRegions(options.nKeptRegions));
    m_toneScratch.resize(nPlates);
    for (ChangeRegions& regions : m_regions)
        regions.RecordAll(options.nRecordedRegions);
    if (m_nRows > 0 && m_nCommonWidth > 0)
        m_search = std::make_unique<OffsetSearch>(static_cast<int>(nPlates), m_nRows, m_bPackedForm,
                                                  m_nCommonWidth);
    if (options.nWindow > 1 && m_nRows > 0 && m_nCommonWidth > 0)
        m_tone = std::make_unique<TonePass>(
            static_cast<int>(nPlates), m_nRows, m_nCommonWidth, options.nWindow, options.dTone,
            m_bPackedForm ? 1 : 255,
            [this](int nPlate, int yc, const std::vector<int>& at,
                   const std::vector<bool>& moreInA) { AddToneChanges(nPlate, yc, at, moreInA); });
}

JobComparison::~JobComparison() = default;

// Packed rows are unpacked into scratch as 0 and 255, with room rounded up to whole groups of 8
// dots (10 dots take 16). Scratch only grows. The pointer returned is either the row itself or
// scratch, so it holds only until that scratch is used again.
const std::uint8_t* JobComparison::Keys(const Side& side, const ComparedRow& row, int nWidth,
                                        std::vector<std::uint8_t>& scratch) const {
    const std::size_t n = static_cast<std::size_t>(nWidth);
    if (row.bPacked) {
        scratch.resize(std::max(scratch.size(), (n + 7) / 8 * 8));
        RowDifference::UnpackBits(row.p, n, scratch.data(), 255);
        return scratch.data();
    }
    if (side.bKeyIsValue) return row.p;
    scratch.resize(std::max(scratch.size(), n));
    for (std::size_t x = 0; x < n; ++x)
        scratch[x] = side.key[row.p[x]];
    return scratch.data();
}

// A side with no row has width 0, so every inked dot of the other side's row counts as changed.
void JobComparison::ComparePlate(std::size_t l, int y, const ComparedRow& a, const ComparedRow& b) {
    Counts& c = m_plates[l];
    const int nWidthA = a.p ? m_a.nWidth : 0;
    const int nWidthB = b.p ? m_b.nWidth : 0;
    const int nCommon = std::min(nWidthA, nWidthB);
    const std::size_t nA = static_cast<std::size_t>(nWidthA),
                      nB = static_cast<std::size_t>(nWidthB);
    const std::size_t nC = static_cast<std::size_t>(nCommon);
    m_changedAt.clear();
    m_kinds.clear();
    const auto kindOf = [](bool bInkA, bool bInkB) {
        return bInkA && bInkB ? ChangeMap::kBoth : bInkA ? ChangeMap::kOnlyA : ChangeMap::kOnlyB;
    };
    // The map is marked by dot unless tone windows make the changes.
    const bool bMarkDots = m_options.pMap && !m_tone;
    std::uint64_t nUnlisted = 0; // changed dots counted but not listed
    const bool bBothPacked = a.p && b.p && a.bPacked && b.bPacked;
    // This path needs both rows packed and of one width, and no dot marking, because the runs
    // carry no per-dot kinds.
    if (bBothPacked && nA == nB && !bMarkDots) {
        // Runs straight from the stored bits: a plate that changed everywhere costs no more than
        // its words.
        std::uint64_t nSetA = 0, nSetB = 0;
        m_dotRuns.clear();
        RowDifference::FindDifferentRuns(a.p, b.p, nC, ChangeRegions::kReach, m_words, m_dotRuns,
                                         nSetA, nSetB);
        c.nSumA += nSetA * 255;
        c.nSumB += nSetB * 255;
        std::uint64_t nChanged = 0;
        for (const ChangeRegions::Run& run : m_dotRuns)
            nChanged += run.nDots;
        c.nDotChanged += nChanged;
        // Under a tone window the dots are only counted; the windows make the regions.
        if (m_tone) return;
        c.nChanged += nChanged;
        m_regions[l].AddRow(y, m_dotRuns);
        return;
    }
    // Packed rows of different widths, or rows whose dots must be marked on the map, are compared
    // dot by dot.
    if (bBothPacked) {
        std::uint64_t nSetA = 0, nSetB = 0;
        RowDifference::FindDifferentBits(a.p, b.p, nC, m_changedAt, nSetA, nSetB);
        // The dots past the narrower row's end: changed where inked.
        const std::size_t nCommonAt = m_changedAt.size();
        RowDifference::FindSetBits(a.p, nC, nA, m_changedAt);
        const std::size_t nTailAAt = m_changedAt.size();
        RowDifference::FindSetBits(b.p, nC, nB, m_changedAt);
        // FindDifferentBits counts set bits only within the common width; the positions
        // FindSetBits appends are exactly the inked dots past it, so their count completes the
        // sum. With 5 inked dots past the common width, A's sum gains (nSetA + 5) * 255.
        c.nSumA += (nSetA + (nTailAAt - nCommonAt)) * 255;
        c.nSumB += (nSetB + (m_changedAt.size() - nTailAAt)) * 255;
        if (bMarkDots)
            for (const int x : m_changedAt) {
                const auto ux = static_cast<std::size_t>(x);
                m_kinds.push_back(kindOf(ux < nA && RowDifference::BitAt(a.p, ux),
                                         ux < nB && RowDifference::BitAt(b.p, ux)));
            }
    } else {
        // Unpacked rows are compared as keys, so that values of different depths that stand for
        // the same dot match.
        const std::uint8_t* pKeysA = a.p ? Keys(m_a, a, nWidthA, m_scratchA) : nullptr;
        const std::uint8_t* pKeysB = b.p ? Keys(m_b, b, nWidthB, m_scratchB) : nullptr;
        // Under a tone window the dots are only counted: the windows make the regions.
        if (nC > 0 && m_tone)
            nUnlisted = RowDifference::CountDifferentValues(pKeysA, pKeysB, nC);
        else if (nC > 0)
            RowDifference::FindDifferentValues(pKeysA, pKeysB, nC, m_changedAt);
        if (pKeysA) RowDifference::FindInkedValues(pKeysA, nC, nA, m_changedAt);
        if (pKeysB) RowDifference::FindInkedValues(pKeysB, nC, nB, m_changedAt);
        if (bMarkDots)
            for (const int x : m_changedAt) {
                const auto ux = static_cast<std::size_t>(x);
                m_kinds.push_back(kindOf(ux < nA && pKeysA[ux], ux < nB && pKeysB[ux]));
            }
    }
    const auto sum = [](const ComparedRow& row, std::size_t n) -> std::uint64_t {
        if (!row.p) return 0;
        return row.bPacked ? RowDifference::CountSetBits(row.p, n) * 255
                           : RowDifference::SumValues(row.p, n);
    };
    // Unpacked sums are taken from the stored values, not the keys, so they stay on the scale of
    // each job's own largest read-back value, which Plates divides by.
    if (!bBothPacked) {
        c.nSumA += sum(a, nA);
        c.nSumB += sum(b, nB);
    }
    // nDotChanged counts every changed dot, tone pass or not; nChanged is added here only without
    // a tone pass, because AddToneChanges adds it otherwise.
    c.nDotChanged += m_changedAt.size() + nUnlisted;
    if (!m_tone) {
        c.nChanged += m_changedAt.size();
        AddChanges(l, y);
    }
}

void JobComparison::AddChanges(std::size_t l, int y) {
    AddChangesOf(l, y, m_changedAt, m_kinds, m_runs);
}

// Expects the positions in ascending order. Each position joins the last run when it lies at most
// kReach dots past that run's end, otherwise it starts a run of one dot; with a reach of R, dots 3
// and 3 + R share a run, while 3 + 2R + 1 starts a new one.
void JobComparison::AddChangesOf(std::size_t l, int y, const std::vector<int>& at,
                                 const std::vector<std::uint8_t>& kinds,
                                 std::vector<ChangeRegions::Run>& runs) {
    // The row's changed dots as runs of dots at most the regions' reach apart.
    runs.clear();
    for (const int x : at) {
        if (!runs.empty() && x - runs.back().x1 <= ChangeRegions::kReach) {
            runs.back().x1 = x;
            ++runs.back().nDots;
        } else {
            runs.push_back({x, x, 1});
        }
    }
    m_regions[l].AddRow(y, runs);
    if (m_options.pMap) {
        // Plates are marked from the tone pass's two threads.
        std::lock_guard lock(m_mapMutex);
        m_options.pMap->Mark(y, at, kinds);
    }
}

// A window with more ink in A is marked as only in A, any other as only in B. nChanged is counted
// here because ComparePlate leaves it to the tone pass.
void JobComparison::AddToneChanges(int nPlate, int yc, const std::vector<int>& at,
                                   const std::vector<bool>& moreInA) {
    const std::size_t l = static_cast<std::size_t>(nPlate);
    ToneScratch& scratch = m_toneScratch[l];
    scratch.kinds.assign(moreInA.size(), ChangeMap::kOnlyB);
    for (std::size_t i = 0; i < moreInA.size(); ++i)
        if (moreInA[i]) scratch.kinds[i] = ChangeMap::kOnlyA;
    m_plates[l].nChanged += at.size();
    AddChangesOf(l, yc, at, scratch.kinds, scratch.runs);
}

// rowOf gives a blank row past a job's layers or its height, so each plate of the longer or deeper
// job is still compared.
void JobComparison::AddRow(int y, const ComparedRow* pA, const ComparedRow* pB) {
    const ComparedRow none;
    const auto rowOf = [&](const Side& side, const ComparedRow* p, std::size_t l) {
        return l < static_cast<std::size_t>(side.nLayers) && y < side.nHeight ? p[l] : none;
    };
    for (std::size_t l = 0; l < m_plates.size(); ++l)
        ComparePlate(l, y, rowOf(m_a, pA, l), rowOf(m_b, pB, l));
    if (m_search && m_search->NeedsRow(y)) {
        // A's row is needed at the sampled rows alone, B's around them.
        const bool bSampled = m_search->IsSampled(y);
        for (std::size_t l = 0; l < m_plates.size(); ++l) {
            if (bSampled)
                Shiftable(true, rowOf(m_a, pA, l), m_search->RowOfA(static_cast<int>(l), y));
            Shiftable(false, rowOf(m_b, pB, l), m_search->RowOfB(static_cast<int>(l), y));
        }
    }
    if (m_search) {
        // A plate is marked once any of its dots has changed so far; MarkChanged is called again
        // on every later row.
        for (std::size_t l = 0; l < m_plates.size(); ++l)
            if (m_plates[l].nDotChanged > 0) m_search->MarkChanged(static_cast<int>(l));
        m_search->RowDone(y);
    }
    if (!m_tone) return;
    // The key buffers reach 8 dots past the common width.
    const std::size_t nKeys = static_cast<std::size_t>(m_nCommonWidth) + 8;
    // Each plate's keys across the common width, blank past each job's row.
    const auto fill = [&](const Side& side, const ComparedRow& row,
                          std::vector<std::uint8_t>& scratch, int nSide, int nPlate) {
        if (row.p && row.bPacked) {
            // At one bit a dot the keys are 0 and 1, so that windows add up in 16 bits; the
            // stored row is unpacked on the thread that compares the plate.
            m_tone->SetPacked(nPlate, nSide, row.p, side.nWidth);
            return;
        }
        std::uint8_t* pKeys = nSide == 0 ? m_tone->KeysA(nPlate) : m_tone->KeysB(nPlate);
        // Everything past this job's width is blanked, and the whole buffer when the job has no
        // row, so a narrower job reads as uninked there.
        std::fill(pKeys + (row.p ? side.nWidth : 0), pKeys + nKeys, 0);
        if (!row.p) return;
        const std::uint8_t* pFrom = Keys(side, row, side.nWidth, scratch);
        for (int x = 0; x < side.nWidth; ++x)
            pKeys[x] = m_bPackedForm ? pFrom[x] & 1 : pFrom[x];
    };
    for (std::size_t l = 0; l < m_plates.size(); ++l) {
        fill(m_a, rowOf(m_a, pA, l), m_scratchA, 0, static_cast<int>(l));
        fill(m_b, rowOf(m_b, pB, l), m_scratchB, 1, static_cast<int>(l));
    }
    m_tone->RowFilled(y);
}

// The tone pass finishes first because its callback still adds changes to the regions, which must
// not be finished before then.
void JobComparison::Finish() {
    if (m_tone) m_tone->Finish();
    for (ChangeRegions& regions : m_regions)
        regions.Finish();
    if (m_search) m_search->Finish();
}

// A missing row becomes blank; packed rows go in as stored only when both jobs are packed,
// otherwise as keys.
void JobComparison::Shiftable(bool bA, const ComparedRow& row, ShiftableRow& out) {
    const Side& side = bA ? m_a : m_b;
    if (!row.p) {
        out.SetBlank();
    } else if (row.bPacked && m_bPackedForm) {
        out.SetPacked(row.p, side.nWidth);
    } else {
        const std::uint8_t* pKeys = Keys(side, row, side.nWidth, bA ? m_scratchA : m_scratchB);
        out.SetValues(pKeys, side.nWidth, Identity().data());
    }
}

// Returns nothing when no plate has an offset and none has recorded regions. With a nonzero
// nMaxMove the recorded regions are taken out of each plate's ChangeRegions.
std::optional<ShiftedComparison> JobComparison::SecondPass(int nMaxMove) {
    std::vector<ShiftedComparison::Plate> plates(m_plates.size());
    bool bNeeded = false;
    for (std::size_t l = 0; l < m_plates.size(); ++l) {
        const std::array<int, 2> offset = Offset(l);
        if (offset[0] != 0 || offset[1] != 0) plates[l].offset = offset;
        // The recorded regions go to the second pass: held once, not twice.
        if (nMaxMove > 0) plates[l].regions = m_regions[l].TakeRecorded();
        bNeeded = bNeeded || plates[l].offset || !plates[l].regions.empty();
    }
    if (!bNeeded) return std::nullopt;
    return ShiftedComparison({m_a.nWidth, m_a.nHeight}, {m_b.nWidth, m_b.nHeight}, m_bPackedForm,
                             m_nCommonWidth, std::move(plates), nMaxMove);
}

// An offset stands only when it leaves fewer changed dots than none did; otherwise it is marked
// refuted, and Offset returns no shift from then on.
void JobComparison::Adopt(const ShiftedComparison& second) {
    for (std::size_t l = 0; l < m_plates.size(); ++l) {
        Counts& c = m_plates[l];
        const std::array<int, 2> offset = Offset(l);
        if (offset[0] != 0 || offset[1] != 0) {
            // The sample can favour a shift that, counted over every dot, does no better than
            // none: then none it is.
            const std::uint64_t nAfter = second.ChangedAfterOffset(static_cast<int>(l));
            if (nAfter < c.nDotChanged)
                c.nAfterOffset = nAfter;
            else
                c.bOffsetRefuted = true;
        }
        const std::vector<ChangeRegion>& recorded = second.Regions(static_cast<int>(l));
        // moves is indexed like the recorded regions, so a region's serial finds its move; a plate
        // the second pass does not need keeps every entry empty and nMoved at 0.
        c.moves.assign(recorded.size(), std::nullopt);
        c.nMoved = 0;
        if (!second.NeedsPlate(static_cast<int>(l))) continue;
        for (std::size_t n = 0; n < recorded.size(); ++n)
            if ((c.moves[n] = second.MoveOf(static_cast<int>(l), n))) c.nMoved += recorded[n].nDots;
    }
}

// Without a search, with the offset refuted, with no changed dots, or with either job inkless on
// the plate, the answer is no shift.
std::array<int, 2> JobComparison::Offset(std::size_t l) const {
    const Counts& c = m_plates[l];
    // Nothing changed where the jobs lie, or one job has no ink on the plate: no shift does better.
    if (!m_search || c.bOffsetRefuted || c.nDotChanged == 0 || c.nSumA == 0 || c.nSumB == 0)
        return {0, 0};
    return m_search->Offset(static_cast<int>(l));
}

bool JobComparison::RecordedTooMany() const {
    return std::any_of(m_regions.begin(), m_regions.end(),
                       [](const ChangeRegions& r) { return r.RecordedTooMany(); });
}

// The changed share is taken over the larger job's area: 12,000 changed dots against 1000 by 1200
// dots give 1 %. Ink is the sum over the area and the largest read-back value, so a sum of 12,750
// over 100 dots at 255 is 50 %.
std::vector<PlateComparison> JobComparison::Plates() const {
    const double dAreaA = static_cast<double>(m_a.nWidth) * m_a.nHeight;
    const double dAreaB = static_cast<double>(m_b.nWidth) * m_b.nHeight;
    const double dLarger = std::max(dAreaA, dAreaB);
    std::vector<PlateComparison> plates;
    for (std::size_t l = 0; l < m_plates.size(); ++l) {
        const Counts& c = m_plates[l];
        PlateComparison p;
        p.nMoved = c.nMoved;
        // Dots in regions the second pass found moved are reported as moved, not as changed.
        p.nChanged = c.nChanged - c.nMoved;
        p.dChangedShare = dLarger > 0 ? static_cast<double>(p.nChanged) / dLarger * 100 : 0;
        if (l < static_cast<std::size_t>(m_a.nLayers) && dAreaA > 0)
            p.dInkA = static_cast<double>(c.nSumA) / dAreaA / m_a.nMaxValue * 100;
        if (l < static_cast<std::size_t>(m_b.nLayers) && dAreaB > 0)
            p.dInkB = static_cast<double>(c.nSumB) / dAreaB / m_b.nMaxValue * 100;
        // The offset is reported only when Adopt found that it improved on no shift.
        if (c.nAfterOffset) p.offset = Offset(l);
        p.nChangedAfterOffset = c.nAfterOffset.value_or(c.nDotChanged);
        p.nRegions = m_regions[l].Count();
        p.regions = m_regions[l].Largest();
        // Regions are matched to their moves by serial; a serial past the moves list stays
        // unmoved.
        for (ChangeRegion& r : p.regions)
            if (r.nSerial < c.moves.size() && c.moves[r.nSerial]) {
                r.bMoved = true;
                r.nMoveX = (*c.moves[r.nSerial])[0];
                r.nMoveY = (*c.moves[r.nSerial])[1];
            }
        plates.push_back(p);
    }
    return plates;
}

// The same net count of changed dots as the sum of the plates' nChanged in Plates.
std::uint64_t JobComparison::ChangedDots() const {
    std::uint64_t n = 0;
    for (const Counts& c : m_plates)
        n += c.nChanged - c.nMoved;
    return n;
}
