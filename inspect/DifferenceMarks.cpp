/*
 * Paints the comparison of two jobs onto a target that already holds their picture, one pixel row
 * at a time. Draw maps each pixel column to dots and builds one row of joined changes per pixel
 * row in Scratch, reusing it while consecutive pixel rows land on the same dots. It hands that row
 * to PaintRow, which colours changed pixels and greys the rest. At one dot per pixel or larger, or
 * with no levels set, DotRow compares both jobs' dot values through DotDifference. Otherwise the
 * changes come from the DifferenceLevels attached by WithLevels.
 */
#include "inspect/DifferenceMarks.h"

#include "inspect/DotShader.h"
#include "inspect/ViewRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The first and last dot (inclusive) pixel p covers along an axis of nDots, clipped; false
// when it covers none.
bool DotsOfPixel(double dOrigin, double dScale, int p, int nDots, int& d0, int& d1) {
    // Pixel p spans dots [origin + p / scale, origin + (p + 1) / scale), and floor and ceil minus
    // one turn that into whole dots. With origin 0 and 0.25 pixels per dot, pixel 2 covers dots 8
    // to 11.
    const double dStart = dOrigin + p / dScale;
    const double dEnd = dOrigin + (p + 1) / dScale;
    const double dFirst = std::floor(dStart), dLast = std::ceil(dEnd) - 1;
    if (dLast < 0 || dFirst >= nDots || dLast < dFirst) return false;
    d0 = static_cast<int>(std::max(dFirst, 0.0));
    d1 = static_cast<int>(std::min(dLast, nDots - 1.0));
    return true;
}

// kSame falls through to the changed colour here, but PaintRow never looks up a colour for an
// unchanged pixel.
std::uint32_t Colour(DotChange change) {
    const Rgb8 c = change == DotChange::kOnlyA   ? DifferenceMarks::kOnlyA
                   : change == DotChange::kOnlyB ? DifferenceMarks::kOnlyB
                                                 : DifferenceMarks::kChanged;
    return DotShader::Pack(c.r, c.g, c.b);
}

// Writes a row of the target: unchanged pixels greyed and lightened, changed ones coloured.
void PaintRow(const RenderTarget& target, int y, int x0, int n, const std::uint8_t* pChanges) {
    std::uint8_t* pRow = target.pData + static_cast<std::ptrdiff_t>(y) * target.nStride;
    const std::uint32_t colours[4] = {0, Colour(DotChange::kOnlyA), Colour(DotChange::kOnlyB),
                                      Colour(DotChange::kChanged)};
    const auto grey = [](unsigned r, unsigned g, unsigned b) {
        // The weights 77, 150 and 29 add to 256, so the shift gives a 0..255 luminance. That is
        // then squeezed into 160..255, with black becoming 160 and white 255, leaving the picture
        // pale under the marks.
        const unsigned nLum = (r * 77 + g * 150 + b * 29) >> 8;
        return 160 + nLum * 95 / 255;
    };
    if (target.format == PixelFormat::Rgb32) {
        // Rgb32 pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Greyed
        // pixels are written back opaque.
        auto* pPixels = reinterpret_cast<std::uint32_t*>(pRow) + x0;
        for (int i = 0; i < n; ++i) {
            if (pChanges[i] != 0) {
                pPixels[i] = colours[pChanges[i] & 3];
                continue;
            }
            const std::uint32_t p = pPixels[i];
            const unsigned v = grey((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            pPixels[i] = 0xff000000u | (v << 16) | (v << 8) | v;
        }
        return;
    }
    // Any other format is read as three bytes per pixel, red first.
    std::uint8_t* pBytes = pRow + static_cast<std::ptrdiff_t>(x0) * 3;
    for (int i = 0; i < n; ++i, pBytes += 3) {
        if (pChanges[i] != 0) {
            const std::uint32_t c = colours[pChanges[i] & 3];
            pBytes[0] = static_cast<std::uint8_t>(c >> 16);
            pBytes[1] = static_cast<std::uint8_t>(c >> 8);
            pBytes[2] = static_cast<std::uint8_t>(c);
            continue;
        }
        const auto v = static_cast<std::uint8_t>(grey(pBytes[0], pBytes[1], pBytes[2]));
        pBytes[0] = pBytes[1] = pBytes[2] = v;
    }
}

} // namespace

DifferenceMarks::DifferenceMarks(InspectedJob a, InspectedJob b)
    : m_a(std::move(a)), m_b(std::move(b)), m_difference(m_a.nColorBit, m_b.nColorBit) {
    m_nWidth = std::max(m_a.Width(), m_b.Width());
    m_nHeight = std::max(m_a.Height(), m_b.Height());
    // At most eight plates are compared, matching the bits of a plate mask and what
    // DifferenceLevels packs.
    m_nPlates = std::min(std::max(m_a.LayerCount(), m_b.LayerCount()), 8);
}

std::shared_ptr<const DifferenceMarks>
DifferenceMarks::WithLevels(std::shared_ptr<const DifferenceLevels> levels) const {
    // The copy carries the same jobs and difference table; this object keeps its old levels.
    auto marks = std::make_shared<DifferenceMarks>(*this);
    marks->m_levels = std::move(levels);
    return marks;
}

DotChange DifferenceMarks::At(int nPlate, int x, int y) const {
    // A dot outside a job's size or layers reads as 0, which the table takes as blank, so a dot
    // only one job has shows as only in that job.
    const auto dot = [&](const InspectedJob& job) -> std::uint8_t {
        if (nPlate < 0 || nPlate >= job.LayerCount() || x < 0 || y < 0 || x >= job.Width() ||
            y >= job.Height())
            return 0;
        return job.Dot(nPlate, x, y);
    };
    return m_difference.Of(dot(m_a), dot(m_b));
}

void DifferenceMarks::DotRow(std::uint32_t nPlateMask, int y, int nCols, bool bSampled,
                             Scratch& s) const {
    // Pixels outside the run or past the comparison stay 0 and are painted grey.
    std::fill_n(s.pixels.begin(), nCols, std::uint8_t{0});
    if (y < 0) return;
    // The columns inside the comparison: a run, as the columns ascend.
    int c0 = 0;
    // The columns are taken as ascending with negatives only outside, so those inside form the
    // single run c0..c1.
    while (c0 < nCols && s.cols[static_cast<std::size_t>(c0)] < 0)
        ++c0;
    int c1 = c0;
    while (c1 < nCols && s.cols[static_cast<std::size_t>(c1)] >= 0)
        ++c1;
    if (c1 <= c0) return;
    const int* pCols = s.cols.data() + c0;
    const int nRun = c1 - c0;
    const int d0 = pCols[0], d1 = pCols[nRun - 1];
    // Sampled: one value a column; else the span of dots [d0, d1].
    const int n = bSampled ? nRun : d1 - d0 + 1;
    s.a.resize(static_cast<std::size_t>(n));
    s.b.resize(static_cast<std::size_t>(n));
    s.changes.resize(static_cast<std::size_t>(n));
    s.joined.assign(static_cast<std::size_t>(n), 0);
    // How many of the values a job has: those of its columns (or dots) inside its width.
    const auto inside = [&](const InspectedJob& job) {
        // Sampled columns ascend, so lower_bound counts those left of the job's width. For a job
        // 11 dots wide with columns starting at dot 10, the unsampled span of 2 has 1 value
        // inside.
        if (!bSampled) return std::clamp(job.Width() - d0, 0, n);
        return static_cast<int>(std::lower_bound(pCols, pCols + nRun, job.Width()) - pCols);
    };
    const auto read = [&](const InspectedJob& job, int nPlate, std::vector<std::uint8_t>& out,
                          int nHas) -> const std::uint8_t* {
        // A plate the job lacks, a row past its height, or no columns inside all yield nullptr,
        // which DotDifference::Row treats as a blank row.
        if (nPlate >= job.LayerCount() || y >= job.Height() || nHas <= 0) return nullptr;
        if (bSampled) {
            job.Sample(nPlate, y, pCols, nHas, out.data());
            return out.data();
        }
        return job.Row(nPlate, y, d0, nHas, out.data());
    };
    const int nA = inside(m_a), nB = inside(m_b);
    for (int p = 0; p < m_nPlates; ++p) {
        if (!(nPlateMask & (1u << p))) continue;
        const std::uint8_t* pA = read(m_a, p, s.a, nA);
        const std::uint8_t* pB = read(m_b, p, s.b, nB);
        if (!pA && !pB) continue;
        // Each plate's changes are ORed into joined, so only-in-A on one plate and only-in-B on
        // another show as changed.
        m_difference.Row(pA, pA ? nA : 0, pB, pB ? nB : 0, n, s.changes.data());
        for (int i = 0; i < n; ++i)
            s.joined[static_cast<std::size_t>(i)] |= s.changes[static_cast<std::size_t>(i)];
    }
    for (int c = 0; c < nRun; ++c)
        s.pixels[static_cast<std::size_t>(c0 + c)] =
            s.joined[static_cast<std::size_t>(bSampled ? c : pCols[c] - d0)];
}

void DifferenceMarks::Draw(const ViewGeometry& view, std::uint32_t nPlateMask,
                           const RenderTarget& target, int x0, int y0, int x1, int y1,
                           Scratch& s) const {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, target.nWidth);
    y1 = std::min(y1, target.nHeight);
    if (x1 <= x0 || y1 <= y0 || !target.pData || !view.IsValid()) return;
    const int nCols = x1 - x0;
    s.pixels.resize(static_cast<std::size_t>(nCols));
    s.cols.resize(static_cast<std::size_t>(nCols));
    // At one dot per pixel or larger on both axes, the dots themselves are compared. When zoomed
    // out without levels, one sampled dot stands in for each column, so a change between samples
    // goes unseen.
    const bool bDots = view.dPixelsPerDotX >= 1 && view.dPixelsPerDotY >= 1;
    const DifferenceLevels* pLevels = m_levels.get();
    if (bDots || !pLevels) {
        // Each pixel the dot under its centre; rows of pixels over one dot row share it.
        for (int p = x0; p < x1; ++p)
            s.cols[static_cast<std::size_t>(p - x0)] =
                DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, p, m_nWidth);
        // s.pixels survives PaintRow, so pixel rows over the same dot row reuse it without reading
        // the jobs again.
        int nLastY = INT_MIN;
        for (int py = y0; py < y1; ++py) {
            const int y = DotAtPixelCentre(view.dOriginY, view.dPixelsPerDotY, py, m_nHeight);
            if (y != nLastY) DotRow(nPlateMask, y, nCols, !bDots, s);
            nLastY = y;
            PaintRow(target, py, x0, nCols, s.pixels.data());
        }
        return;
    }
    // The level whose texels are no larger than the smaller side of a pixel's dots, or the
    // finest there is.
    const double dDots = std::min(1 / view.dPixelsPerDotX, 1 / view.dPixelsPerDotY);
    // floor(log2) picks texels no wider than the smaller side of a pixel's dots. At 0.1 pixels per
    // dot a pixel covers 10 dots, log2 gives 3.32, and level 3 has 8-dot texels. The clamp to the
    // plan may give larger texels.
    const int k = std::clamp(static_cast<int>(std::floor(std::log2(dDots))), pLevels->FirstLevel(),
                             pLevels->LastLevel());
    const int nTexW = pLevels->Width(k), nTexH = pLevels->Height(k);
    const int nBytes = pLevels->BytesPerTexel();
    const std::uint16_t nBits = DifferenceLevels::PlateBits(nPlateMask);
    // Per pixel column its texels [i0, i1], -1 for none.
    std::vector<int>& i0s = s.cols;
    std::vector<int>& i1s = s.ends;
    i1s.assign(static_cast<std::size_t>(nCols), -1);
    int iMin = INT_MAX, iMax = -1;
    for (int p = x0; p < x1; ++p) {
        int d0 = 0, d1 = 0;
        int& i0 = i0s[static_cast<std::size_t>(p - x0)];
        i0 = -1;
        if (!DotsOfPixel(view.dOriginX, view.dPixelsPerDotX, p, m_nWidth, d0, d1)) continue;
        i0 = std::min(d0 >> k, nTexW - 1);
        i1s[static_cast<std::size_t>(p - x0)] = std::min(d1 >> k, nTexW - 1);
        iMin = std::min(iMin, i0);
        iMax = std::max(iMax, i1s[static_cast<std::size_t>(p - x0)]);
    }
    // iMin..iMax spans the texel columns any pixel touches, and s.texels holds only that span.
    const int nSpan = iMax >= iMin ? iMax - iMin + 1 : 0;
    s.texels.resize(static_cast<std::size_t>(nSpan));
    int nLastJ0 = INT_MIN, nLastJ1 = INT_MIN;
    for (int py = y0; py < y1; ++py) {
        int d0 = 0, d1 = 0;
        // Pixel rows that cover no dot, or any row when no column is inside, are only greyed.
        if (nSpan == 0 || !DotsOfPixel(view.dOriginY, view.dPixelsPerDotY, py, m_nHeight, d0, d1)) {
            std::fill(s.pixels.begin(), s.pixels.end(), std::uint8_t{0});
            PaintRow(target, py, x0, nCols, s.pixels.data());
            continue;
        }
        const int j0 = std::min(d0 >> k, nTexH - 1), j1 = std::min(d1 >> k, nTexH - 1);
        // Consecutive pixel rows over the same texel rows reuse s.pixels.
        if (j0 != nLastJ0 || j1 != nLastJ1) {
            // The texel rows the pixel row covers, joined down, then each pixel's across.
            std::fill(s.texels.begin(), s.texels.end(), std::uint16_t{0});
            for (int j = j0; j <= j1; ++j) {
                const std::uint8_t* pRow =
                    pLevels->Row(k, j) + static_cast<std::size_t>(iMin) * nBytes;
                if (nBytes == 1)
                    for (int i = 0; i < nSpan; ++i)
                        s.texels[static_cast<std::size_t>(i)] |= pRow[i];
                else
                    for (int i = 0; i < nSpan; ++i)
                        s.texels[static_cast<std::size_t>(i)] |=
                            static_cast<std::uint16_t>(pRow[2 * i] | (pRow[2 * i + 1] << 8));
            }
            for (int c = 0; c < nCols; ++c) {
                const int i0 = i0s[static_cast<std::size_t>(c)];
                std::uint16_t v = 0;
                if (i0 >= 0)
                    for (int i = i0; i <= i1s[static_cast<std::size_t>(c)]; ++i)
                        v |= s.texels[static_cast<std::size_t>(i - iMin)];
                // The mask keeps the visible plates' bits, and Joined folds them into one change.
                // Plate 0 only in A (0x1) with plate 1 only in B (0x8) gives 0x9, which folds to
                // 3, changed.
                s.pixels[static_cast<std::size_t>(c)] =
                    DifferenceLevels::Joined(static_cast<std::uint16_t>(v & nBits));
            }
            nLastJ0 = j0;
            nLastJ1 = j1;
        }
        PaintRow(target, py, x0, nCols, s.pixels.data());
    }
}
