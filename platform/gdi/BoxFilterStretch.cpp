/*
 * Stretches a source raster onto a 32-bit target by averaging, for each drawn target pixel, the
 * rectangle of source pixels its x and y spans cover. Draw inspects the source format once and
 * fills a Plan: how each source row becomes summable bytes, how many bytes each pixel has, and the
 * column window starting at colLo. Target rows are then split across threads. Each thread sums its
 * span's source rows into per-column accumulators, reduces every x span to an average, and copies
 * the previous output row when two rows share a y span.
 */
#include "platform/gdi/BoxFilterStretch.h"

#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How a source row is turned into the bytes that are summed.
enum class RowSource {
    Direct,      // the row's own bytes: grey ramp palette, BGR or BGRX
    GreyLookup,  // palette of greys: one looked-up byte per pixel
    ColourLookup // any other palette: three looked-up bytes (B, G, R) per pixel
};

struct Plan {
    const RasterSource* src = nullptr;
    const RasterTarget* dst = nullptr;
    const AxisSpans* xs = nullptr;
    const AxisSpans* ys = nullptr;
    RowSource rowSource = RowSource::Direct;
    int channels = 1;         // summed bytes per pixel: 1, 3 or 4 (the fourth is ignored)
    int colLo = 0;            // first source column any span covers
    std::size_t rowBytes = 0; // summed bytes per source row
    // Palette index to grey level, filled only for GreyLookup.
    std::uint8_t greyLut[256] = {};
};

template <class Acc> void AddRow(Acc* acc, const BYTE* row, std::size_t n) {
    // Each byte is widened into its own accumulator; Draw picks Acc wide enough for the tallest
    // span, so no sum wraps.
    for (std::size_t k = 0; k < n; ++k)
        acc[k] = static_cast<Acc>(acc[k] + row[k]);
}

#if defined(__SSE2__)
template <> void AddRow<std::uint16_t>(std::uint16_t* acc, const BYTE* row, std::size_t n) {
    std::size_t k = 0;
    const __m128i zero = _mm_setzero_si128();
    // Sixteen bytes per step are zero-extended into two vectors of eight 16-bit lanes and added;
    // the scalar loop below takes the remaining bytes.
    for (; k + 16 <= n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        auto* a = reinterpret_cast<__m128i*>(acc + k);
        _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1), _mm_unpackhi_epi8(v, zero)));
    }
    for (; k < n; ++k)
        acc[k] = static_cast<std::uint16_t>(acc[k] + row[k]);
}
#endif

// The summed bytes of source row y, from column colLo on.
const BYTE* PrepareRow(const Plan& p, int y, BYTE* scratch) {
    // The row is offset by colLo pixels at the source's own pixel size, so for Indexed8 row[x] is
    // the palette index of column colLo + x.
    const BYTE* row = p.src->Row(y) + static_cast<std::ptrdiff_t>(p.colLo) * p.src->BytesPerPixel();
    const std::size_t pixels = p.rowBytes / p.channels;
    switch (p.rowSource) {
    case RowSource::Direct:
        return row;
    case RowSource::GreyLookup:
        for (std::size_t x = 0; x < pixels; ++x)
            scratch[x] = p.greyLut[row[x]];
        return scratch;
    case RowSource::ColourLookup:
        for (std::size_t x = 0; x < pixels; ++x) {
            // The palette colour is split into B, G, R order, the same layout as Bgr24, so
            // ReduceRow treats both alike.
            const std::uint32_t c = p.src->palette[row[x]];
            scratch[3 * x] = static_cast<BYTE>(c);
            scratch[3 * x + 1] = static_cast<BYTE>(c >> 8);
            scratch[3 * x + 2] = static_cast<BYTE>(c >> 16);
        }
        return scratch;
    }
    return row;
}

std::uint32_t Average(std::uint64_t sum, std::uint64_t area) {
    // Rounds half up, for example sum 5 over area 2 gives (5 + 1) / 2 = 3.
    return static_cast<std::uint32_t>((sum + area / 2) / area);
}

// Writes one target row from the column sums of one span of source rows.
template <class Acc>
void ReduceRow(const Plan& p, const Acc* acc, int spanRows, std::uint32_t* out) {
    const AxisSpans& xs = *p.xs;
    const int count = xs.Count();
    const int* starts = xs.Starts();
    const int* ends = xs.Ends();
    const int ch = p.channels;
    for (int i = 0; i < count; ++i) {
        // Columns are made relative to colLo; for example span [4, 7) with colLo 2 over 2 rows
        // gives a = 2, b = 5 and area 6.
        const int a = starts[i] - p.colLo;
        const int b = ends[i] - p.colLo;
        const std::uint64_t area = static_cast<std::uint64_t>(b - a) * spanRows;
        if (ch == 1) {
            std::uint64_t s = 0;
            for (int k = a; k < b; ++k)
                s += acc[k];
            // The grey level is copied into red, green and blue with full alpha, for example 0x80
            // gives 0xFF808080.
            out[i] = 0xFF000000u | Average(s, area) * 0x010101u;
        } else {
            std::uint64_t s0 = 0, s1 = 0, s2 = 0;
            // The step is channels bytes, so for Bgrx32 the fourth byte of each pixel is skipped;
            // s2 holds red and goes to bits 16 to 23.
            for (const Acc* q = acc + static_cast<std::ptrdiff_t>(a) * ch;
                 q < acc + static_cast<std::ptrdiff_t>(b) * ch; q += ch) {
                s0 += q[0];
                s1 += q[1];
                s2 += q[2];
            }
            out[i] = 0xFF000000u | (Average(s2, area) << 16) | (Average(s1, area) << 8) |
                     Average(s0, area);
        }
    }
}

template <class Acc> struct Scratch {
    std::vector<Acc> acc;
    std::vector<BYTE> row;
    explicit Scratch(const Plan& p)
        : acc(p.rowBytes), row(p.rowSource == RowSource::Direct ? 0 : p.rowBytes) {}
};

// Draws target rows [j0, j1) of the spans.
template <class Acc> void DrawRows(const Plan& p, Scratch<Acc>& s, int j0, int j1) {
    const AxisSpans& ys = *p.ys;
    const int count = p.xs->Count();
    const std::uint32_t* previous = nullptr;
    for (int j = j0; j < j1; ++j) {
        // Target row ys.FirstTarget() + j, starting at the first drawn column.
        std::uint32_t* out = p.dst->Row(ys.FirstTarget() + j) + p.xs->FirstTarget();
        // previous starts null for each chunk, so the first row of a chunk is always computed and
        // never reads a row from another thread's chunk. Enlarging 2 rows to 4 gives spans [0,1),
        // [0,1), [1,2), [1,2), so half the rows are copies.
        if (previous && ys.Start(j) == ys.Start(j - 1) && ys.End(j) == ys.End(j - 1)) {
            std::memcpy(out, previous, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        } else {
            // The accumulators are cleared for each new span of source rows.
            std::fill(s.acc.begin(), s.acc.end(), Acc{0});
            for (int y = ys.Start(j); y < ys.End(j); ++y)
                AddRow(s.acc.data(), PrepareRow(p, y, s.row.data()), p.rowBytes);
            ReduceRow(p, s.acc.data(), ys.End(j) - ys.Start(j), out);
        }
        previous = out;
    }
}

template <class Acc> void DrawAll(const Plan& p) {
    const int rows = p.ys->Count();
    // The source bytes summed per target row, on average: what the split weighs a row by.
    const std::uint64_t touched =
        static_cast<std::uint64_t>(p.ys->Highest() - p.ys->Lowest()) * p.rowBytes;
    const std::size_t bytesPerRow = static_cast<std::size_t>(touched / static_cast<unsigned>(rows));
    ForRowsWithScratch(
        static_cast<std::size_t>(rows), bytesPerRow, [&] { return Scratch<Acc>(p); },
        [&](Scratch<Acc>& s, std::size_t j0, std::size_t j1) {
            DrawRows(p, s, static_cast<int>(j0), static_cast<int>(j1));
        });
}

bool IsGreyRamp(const std::uint32_t* palette) {
    // An exact ramp with full alpha means each index already equals its grey level, so the raw
    // bytes can be summed directly.
    for (std::uint32_t i = 0; i < 256; ++i)
        if (palette[i] != (0xFF000000u | i * 0x010101u)) return false;
    return true;
}

bool IsAllGrey(const std::uint32_t* palette) {
    for (int i = 0; i < 256; ++i) {
        // Alpha is ignored here; only R, G and B must be equal.
        const std::uint32_t c = palette[i] & 0xFFFFFFu;
        if (c != (c & 0xFFu) * 0x010101u) return false;
    }
    return true;
}

} // namespace

void BoxFilterStretch::Draw(const RasterSource& src, const RasterTarget& dst, const AxisSpans& xs,
                            const AxisSpans& ys) {
    // Any empty axis or raster means nothing is drawn.
    if (xs.IsEmpty() || ys.IsEmpty() || src.IsEmpty() || dst.IsEmpty()) return;
    Plan p;
    p.src = &src;
    p.dst = &dst;
    p.xs = &xs;
    p.ys = &ys;
    p.colLo = xs.Lowest();
    switch (src.format) {
    case RasterFormat::Indexed8:
        if (IsGreyRamp(src.palette)) {
            p.rowSource = RowSource::Direct;
            p.channels = 1;
        } else if (IsAllGrey(src.palette)) {
            p.rowSource = RowSource::GreyLookup;
            p.channels = 1;
            for (int i = 0; i < 256; ++i)
                p.greyLut[i] = static_cast<std::uint8_t>(src.palette[i]);
        } else {
            p.rowSource = RowSource::ColourLookup;
            p.channels = 3;
        }
        break;
    case RasterFormat::Bgr24:
        // Bgr24 and Bgrx32 stay Direct; only the byte count per pixel differs.
        p.channels = 3;
        break;
    case RasterFormat::Bgrx32:
        p.channels = 4;
        break;
    }
    // Only the columns some span covers are summed, not the whole source row.
    p.rowBytes = static_cast<std::size_t>(xs.Highest() - xs.Lowest()) * p.channels;

    // The narrowest accumulator that cannot overflow over the tallest span.
    const auto tallest = static_cast<std::uint64_t>(ys.LongestSpan());
    // Each accumulator sums at most tallest bytes of 255: a span of 257 rows gives 65535 and fits
    // 16 bits, while 258 rows needs 32.
    if (tallest * 255 <= 0xFFFFu)
        DrawAll<std::uint16_t>(p);
    else if (tallest * 255 <= 0xFFFFFFFFu)
        DrawAll<std::uint32_t>(p);
    else
        DrawAll<std::uint64_t>(p);
}
