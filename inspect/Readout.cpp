/*
 * Converts dot lengths to mm and inches and reads one cursor position: ReadAt clips a square
 * window around the floored dot to the job, sums each layer's codes over it row by row, and adds
 * the chosen layers' mean ink into a total.
 */
#include "inspect/Readout.h"

#include "inspect/WindowTotals.h"

#include <algorithm>
#include <cmath>

std::optional<double> DotsToInches(double dDots, int nDpi) {
    // A resolution of 0 or less gives nothing; otherwise 600 dots at 300 dpi is 2 inches.
    if (nDpi <= 0) return std::nullopt;
    return dDots / nDpi;
}

std::optional<double> DotsToMm(double dDots, int nDpi) {
    // Going through inches shares the missing-resolution case: 2 inches become 50.8 mm.
    const std::optional<double> dInches = DotsToInches(dDots, nDpi);
    if (!dInches) return std::nullopt;
    return *dInches * 25.4;
}

std::optional<Readout> ReadAt(const InspectedJob& job, double dX, double dY, int nWindow,
                              const std::vector<int>& totalOf) {
    if (!job.Problem().empty() || !std::isfinite(dX) || !std::isfinite(dY)) return std::nullopt;
    if (dX < 0 || dY < 0 || dX >= job.Width() || dY >= job.Height()) return std::nullopt;
    Readout r;
    // dX is at least 0 here, so truncation is the floor.
    r.nDotX = static_cast<int>(dX);
    r.nDotY = static_cast<int>(dY);
    r.dMmX = DotsToMm(dX, job.nDpiX);
    r.dMmY = DotsToMm(dY, job.nDpiY);
    r.dInchX = DotsToInches(dX, job.nDpiX);
    r.dInchY = DotsToInches(dY, job.nDpiY);
    r.nWindow = ValidWindow(nWindow);
    const int h = r.nWindow / 2;
    // The window is clipped, not shifted: window 5 at dot 1 gives h 2 and columns [0, 4), so dDots
    // counts only the dots inside the job.
    r.nLeft = std::max(0, r.nDotX - h);
    r.nRight = std::min(job.Width(), r.nDotX + h + 1);
    r.nTop = std::max(0, r.nDotY - h);
    r.nBottom = std::min(job.Height(), r.nDotY + h + 1);
    const double dDots = static_cast<double>(r.nRight - r.nLeft) * (r.nBottom - r.nTop);
    const double dMaxCode = job.MaxCode();

    // Windows are at most 101 dots wide.
    std::uint8_t scratch[128];
    for (int l = 0; l < job.LayerCount(); ++l) {
        std::uint64_t nSum = 0;
        for (int y = r.nTop; y < r.nBottom; ++y) {
            const std::uint8_t* pRow = job.Row(l, y, r.nLeft, r.nRight - r.nLeft, scratch);
            std::uint32_t nRowSum = 0;
            for (int x = 0; x < r.nRight - r.nLeft; ++x)
                nRowSum += DotCodes::CodeOfDot(job.nColorBit, pRow[x]);
            nSum += nRowSum;
        }
        LayerReading reading;
        // nCode is the dot's own code, while the mean and ink % come from the whole window.
        reading.nCode = DotCodes::CodeOfDot(job.nColorBit, job.Dot(l, r.nDotX, r.nDotY));
        reading.dMeanCode = static_cast<double>(nSum) / dDots;
        reading.dInkPercent = reading.dMeanCode / dMaxCode * 100.0;
        r.layers.push_back(reading);
    }
    // Indices in totalOf outside the job's layers are never reached, and a layer listed twice is
    // counted once.
    for (int i = 0; i < job.LayerCount(); ++i)
        if (totalOf.empty() || std::find(totalOf.begin(), totalOf.end(), i) != totalOf.end())
            r.dTotalInkPercent += r.layers[static_cast<std::size_t>(i)].dInkPercent;
    return r;
}
