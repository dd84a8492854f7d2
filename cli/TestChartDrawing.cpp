/*
 * Draws a printer's test form into four 8-bit layers held by a Form, whose primitives clip to the
 * form and write ink coverage 0..255 into one layer or into all of them. DrawTestChart takes a
 * unit of one hundredth of the shorter side and sizes everything from it. It puts a registration
 * mark in each corner margin and gives the top half of the content to step wedges and ramps. The
 * lower part is split into overprint patches, a colour field and a fine-line panel. The caption is
 * drawn last, and only if it fits; Take then hands the layers out in the enum's order.
 */
#include "cli/TestChartDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// kInks is both the layer count and the index bound; this order is the order of the layers Take
// returns.
enum Ink { kCyan, kMagenta, kYellow, kBlack, kInks };
using InkMix = std::array<int, kInks>; // percent of each ink

// Rounds to the nearest 0..255 value: 50 % gives (12750 + 50) / 100 = 128, 10 % gives 26, 100 %
// gives 255.
int Percent(int nPercent) {
    return (nPercent * 255 + 50) / 100;
}

class Form {
public:
    // Every layer starts at 0, no ink.
    Form(int nWidth, int nHeight) {
        for (cv::Mat& layer : m_layers)
            layer = cv::Mat(nHeight, nWidth, CV_8UC1, cv::Scalar(0));
    }

    // Layer 0 stands for all four, since the constructor gives them one size.
    cv::Rect Bounds() const { return {0, 0, m_layers[0].cols, m_layers[0].rows}; }

    // Writes all four layers in the rectangle, so an ink at 0 % in `mix` clears that ink under the
    // patch.
    void Fill(cv::Rect rc, const InkMix& mix) {
        rc &= Bounds();
        if (rc.empty()) return;
        for (int k = 0; k < kInks; ++k)
            m_layers[k](rc).setTo(Percent(mix[k]));
    }

    // A ramp from 0 to 100 % of the ink, left to right.
    void Gradient(cv::Rect rc, Ink ink) {
        rc &= Bounds();
        if (rc.empty()) return;
        // The first column gets 0 and the last 255, rounded to nearest; a width of 3 gives 0, 128,
        // 255, and a width of 1 gives a single 255.
        cv::Mat row(1, rc.width, CV_8UC1);
        for (int x = 0; x < rc.width; ++x)
            row.at<uchar>(0, x) = static_cast<uchar>(
                rc.width == 1 ? 255 : (x * 255 + (rc.width - 1) / 2) / (rc.width - 1));
        // Only this ink's layer is written; the other inks under the ramp stay as they were.
        for (int y = 0; y < rc.height; ++y)
            row.copyTo(m_layers[ink](cv::Rect(rc.x, rc.y + y, rc.width, 1)));
    }

    // Cyan rises left to right, yellow right to left and magenta top to bottom.
    void ColourField(cv::Rect rc) {
        rc &= Bounds();
        // Widths and heights of at least 2 are needed because the scales divide by width - 1 and
        // height - 1; the black layer is left untouched.
        if (rc.width < 2 || rc.height < 2) return;
        for (int y = 0; y < rc.height; ++y) {
            uchar* pC = m_layers[kCyan].ptr<uchar>(rc.y + y) + rc.x;
            uchar* pM = m_layers[kMagenta].ptr<uchar>(rc.y + y) + rc.x;
            uchar* pY = m_layers[kYellow].ptr<uchar>(rc.y + y) + rc.x;
            // For example, a height of 5 puts 127 in row 2 (510 / 4, truncated).
            const auto nM = static_cast<uchar>(y * 255 / (rc.height - 1));
            for (int x = 0; x < rc.width; ++x) {
                const int nC = x * 255 / (rc.width - 1);
                pC[x] = static_cast<uchar>(nC);
                pY[x] = static_cast<uchar>(255 - nC);
                pM[x] = nM;
            }
        }
    }

    // Unlike Fill, the rectangle is not clipped to Bounds here; the OpenCV drawing call clips it
    // to the layer.
    void Rectangle(cv::Rect rc, Ink ink, int nThickness) {
        cv::rectangle(m_layers[ink], rc, cv::Scalar(255), nThickness, cv::LINE_8);
    }

    void Line(cv::Point a, cv::Point b, Ink ink, int nThickness = 1) {
        cv::line(m_layers[ink], a, b, cv::Scalar(255), nThickness, cv::LINE_8);
    }

    // Circle and cross in all four inks, so misregistration shows as coloured fringes.
    void RegistrationMark(cv::Point centre, int nRadius, int nThickness) {
        // The cross arms reach 1.5 radii, so with radius 9 they end 13 dots out, beyond the
        // circle.
        for (cv::Mat& layer : m_layers) {
            cv::circle(layer, centre, nRadius, cv::Scalar(255), nThickness, cv::LINE_8);
            const int nArm = nRadius + nRadius / 2;
            cv::line(layer, centre - cv::Point(nArm, 0), centre + cv::Point(nArm, 0),
                     cv::Scalar(255), nThickness, cv::LINE_8);
            cv::line(layer, centre - cv::Point(0, nArm), centre + cv::Point(0, nArm),
                     cv::Scalar(255), nThickness, cv::LINE_8);
        }
    }

    // Alternating black and white wedges meeting in the centre: resolution shows as the
    // diameter at which the wedges blur.
    void StarTarget(cv::Point centre, int nRadius, int nSpokes) {
        for (int i = 0; i < nSpokes; ++i) {
            // Wedge i spans sectors 2i to 2i + 1 of 2 nSpokes equal sectors, so filled and empty
            // wedges alternate; 36 spokes make 5° each.
            const double a0 = 2 * CV_PI * (2 * i) / (2.0 * nSpokes);
            const double a1 = 2 * CV_PI * (2 * i + 1) / (2.0 * nSpokes);
            std::vector<cv::Point> wedge{centre};
            // Nine points approximate each wedge's arc, and with the centre they form the convex
            // polygon that is filled.
            for (int s = 0; s <= 8; ++s) {
                const double a = a0 + (a1 - a0) * s / 8;
                wedge.emplace_back(centre.x + static_cast<int>(std::lround(nRadius * std::cos(a))),
                                   centre.y + static_cast<int>(std::lround(nRadius * std::sin(a))));
            }
            cv::fillConvexPoly(m_layers[kBlack], wedge, cv::Scalar(255), cv::LINE_8);
        }
        // The outline closes the target's edge at the full radius.
        cv::circle(m_layers[kBlack], centre, nRadius, cv::Scalar(255), 1, cv::LINE_8);
    }

    // Groups of 1-dot lines with gaps of 1, 2, 3 and 4 dots; vertical lines when bVertical.
    void LinePairs(cv::Rect rc, Ink ink, bool bVertical) {
        rc &= Bounds();
        if (rc.empty()) return;
        const int nGroups = 4;
        const int nSpan = bVertical ? rc.width : rc.height;
        // Group g has period g + 2: a 1-dot line, then g + 1 empty dots. An eighth of each group
        // is left empty at both ends. A span of 400 gives groups of 100; group 0 draws lines at
        // 12, 14, ..., 86, and group 3 draws them from 312 at steps of 5. p stays below nSpan, so
        // the strips stay inside the clipped rectangle.
        const int nGroup = nSpan / nGroups;
        for (int g = 0; g < nGroups; ++g) {
            const int nPeriod = g + 2;
            const int nStart = g * nGroup + nGroup / 8;
            const int nEnd = (g + 1) * nGroup - nGroup / 8;
            for (int p = nStart; p < nEnd; p += nPeriod) {
                if (bVertical)
                    m_layers[ink](cv::Rect(rc.x + p, rc.y, 1, rc.height)).setTo(255);
                else
                    m_layers[ink](cv::Rect(rc.x, rc.y + p, rc.width, 1)).setTo(255);
            }
        }
    }

    void Text(const std::string& sText, cv::Point origin, int nHeight, Ink ink) {
        const int nFont = cv::FONT_HERSHEY_SIMPLEX;
        // The scale and thickness are derived from nHeight in the same way as in TextWidth, so a
        // measured width matches what Text draws.
        const double dScale = nHeight / 22.0;
        const int nThickness = std::max(1, nHeight / 12);
        cv::putText(m_layers[ink], sText, origin, nFont, dScale, cv::Scalar(255), nThickness,
                    cv::LINE_8);
    }

    int TextWidth(const std::string& sText, int nHeight) const {
        int nBase = 0;
        return cv::getTextSize(sText, cv::FONT_HERSHEY_SIMPLEX, nHeight / 22.0,
                               std::max(1, nHeight / 12), &nBase)
            .width;
    }

    // Builds the list from the layers' cv::Mat headers, which share the drawn pixel data.
    std::vector<cv::Mat> Take() { return {m_layers.begin(), m_layers.end()}; }

private:
    std::array<cv::Mat, kInks> m_layers;
};

// A rectangle from fractions of a box.
cv::Rect Part(const cv::Rect& box, double dX0, double dY0, double dX1, double dY1) {
    // Each edge is rounded on its own, so parts built from consecutive fractions share their
    // edges, with no gap and no overlap.
    auto X = [&](double d) { return box.x + static_cast<int>(std::lround(box.width * d)); };
    auto Y = [&](double d) { return box.y + static_cast<int>(std::lround(box.height * d)); };
    return {cv::Point(X(dX0), Y(dY0)), cv::Point(X(dX1), Y(dY1))};
}

void DrawWedgesAndGradients(Form& form, const cv::Rect& box, int nUnit) {
    constexpr int kSteps = 11; // 0, 10, ..., 100 %
    const Ink inks[] = {kCyan, kMagenta, kYellow, kBlack};
    for (int i = 0; i < kInks; ++i) {
        // Each ink gets a quarter of the box: the wedge fills its top 15 %, the ramp lies at
        // 16–21.5 %, and the rest stays blank.
        const double dTop = i / 4.0;
        const cv::Rect wedge = Part(box, 0, dTop, 1, dTop + 0.15);
        const cv::Rect ramp = Part(box, 0, dTop + 0.16, 1, dTop + 0.215);
        for (int s = 0; s < kSteps; ++s) {
            cv::Rect step = Part(wedge, double(s) / kSteps, 0, double(s + 1) / kSteps, 1);
            InkMix mix{};
            // The other inks stay at 0, and Fill clears them in the step.
            mix[inks[i]] = s * 10;
            form.Fill(step, mix);
        }
        // The frame is drawn over the finished steps in the same ink, so the 0 % step still shows
        // its outline.
        form.Rectangle(wedge, inks[i], std::max(1, nUnit / 8));
        form.Gradient(ramp, inks[i]);
    }
}

void DrawOverprints(Form& form, const cv::Rect& box, int nUnit) {
    // These entries are 0/1 flags, scaled below by the row's percent: row 0 is drawn at 100 % and
    // row 1 at 50 %.
    const InkMix mixes[] = {{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}};
    const int nRows[] = {100, 50};
    const int nGap = std::max(1, nUnit / 2);
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 5; ++i) {
            cv::Rect patch = Part(box, i / 5.0, r / 2.0, (i + 1) / 5.0, (r + 1) / 2.0);
            // Trimming the right and bottom edges leaves a gap of half a unit between neighbouring
            // patches.
            patch.width -= nGap;
            patch.height -= nGap;
            InkMix mix{};
            for (int k = 0; k < kInks; ++k)
                mix[k] = mixes[i][k] * nRows[r];
            form.Fill(patch, mix);
        }
    }
}

void DrawFineLines(Form& form, const cv::Rect& box, int nUnit) {
    // Star target on the left, line pairs on the right, hairlines of each ink below them.
    const int nSide = std::min(box.width / 2, box.height * 3 / 4);
    const cv::Point centre(box.x + nSide / 2, box.y + nSide / 2);
    form.StarTarget(centre, nSide / 2 - std::max(1, nUnit / 4), 36);
    // The line pairs sit right of the square, a unit away and just as high: vertical lines fill
    // the upper 48 % and horizontal lines the lower 48 %.
    const cv::Rect pairs(box.x + nSide + nUnit, box.y, box.width - nSide - nUnit, nSide);
    form.LinePairs(Part(pairs, 0, 0, 1, 0.48), kBlack, true);
    form.LinePairs(Part(pairs, 0, 0.52, 1, 1), kBlack, false);
    const cv::Rect hair(box.x, box.y + nSide + nUnit, box.width, box.height - nSide - nUnit);
    // Hairlines are skipped when fewer than 4 rows remain below the square.
    if (hair.height < 4) return;
    const Ink inks[] = {kCyan, kMagenta, kYellow, kBlack};
    for (int i = 0; i < kInks; ++i) {
        const cv::Rect band = Part(hair, 0, i / 4.0, 1, (i + 1) / 4.0);
        const int y = band.y + band.height / 2;
        // The left half gets one horizontal 1-dot line, ending a unit short of the middle. The
        // right half gets vertical lines every max(3, nUnit / 2) dots, stopping 2 dots above the
        // band's foot so that neighbouring bands do not touch.
        form.Line({band.x, y}, {band.x + band.width / 2 - nUnit, y}, inks[i]);
        for (int x = band.x + band.width / 2; x < band.x + band.width; x += std::max(3, nUnit / 2))
            form.Line({x, band.y}, {x, band.y + band.height - 2}, inks[i]);
    }
}

} // namespace

std::vector<cv::Mat> DrawTestChart(const TestChartLayout& layout) {
    Form form(layout.nWidth, layout.nHeight);
    const int nUnit = std::max(1, std::min(layout.nWidth, layout.nHeight) / 100);
    const int nMargin = 5 * nUnit;
    const int nMarkThickness = std::max(1, nUnit / 6);
    const int nRadius = std::max(2, nMargin * 3 / 10);
    const int nInset = nMargin / 2;
    for (cv::Point c : {cv::Point(nInset, nInset), cv::Point(layout.nWidth - 1 - nInset, nInset),
                        cv::Point(nInset, layout.nHeight - 1 - nInset),
                        cv::Point(layout.nWidth - 1 - nInset, layout.nHeight - 1 - nInset)})
        form.RegistrationMark(c, nRadius, nMarkThickness);

    const cv::Rect content(nMargin, nMargin, layout.nWidth - 2 * nMargin,
                           layout.nHeight - 2 * nMargin);
    DrawWedgesAndGradients(form, Part(content, 0, 0, 1, 0.5), nUnit);
    // The lower part starts at 56 %, leaving a strip blank below the wedges. Its columns run 0–36,
    // 39–64 and 67–100 %.
    const cv::Rect lower = Part(content, 0, 0.56, 1, 1);
    DrawOverprints(form, Part(lower, 0, 0, 0.36, 1), nUnit);
    form.ColourField(Part(lower, 0.39, 0, 0.64, 1));
    DrawFineLines(form, Part(lower, 0.67, 0, 1, 1), nUnit);

    // The caption sits in the bottom margin between the two lower marks.
    const int nTextHeight = nMargin * 2 / 5;
    // The caption starts past a corner mark's circle plus a unit, and the room left is symmetric.
    // At 2400 x 1600 the text is 32 high, starts at 40 + 48 + 16 = 104 and has 2192 dots of room.
    const int nTextLeft = nInset + 2 * nRadius + nUnit;
    const int nTextRoom = layout.nWidth - 2 * nTextLeft;
    // A caption shorter than 6 dots, or too wide for the room, is left out rather than drawn over
    // the marks.
    if (!layout.sCaption.empty() && nTextHeight >= 6 &&
        form.TextWidth(layout.sCaption, nTextHeight) <= nTextRoom)
        form.Text(layout.sCaption, {nTextLeft, layout.nHeight - nMargin / 2 + nTextHeight / 2},
                  nTextHeight, kBlack);
    return form.Take();
}
