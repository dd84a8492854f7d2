#include "reduce/JobComparison.h"

#include "prn/DotCodes.h"

#include <algorithm>

JobComparison::Side JobComparison::SideOf(const PrnHeader& h) {
    Side s;
    s.nWidth = static_cast<int>(h.nWidth);
    s.nHeight = static_cast<int>(h.nHeight);
    s.nLayers = static_cast<int>(h.nColor);
    s.nBits = DotCodes::IsSupportedDepth(h.nColorBit) ? h.nColorBit : 8;
    s.nMax = DotCodes::MaxCode(s.nBits);
    for (unsigned v = 0; v < 256; ++v)
        s.code[v] = DotCodes::CodeOfDot(s.nBits, static_cast<std::uint8_t>(v));
    return s;
}

JobComparison::JobComparison(const PrnHeader& a, const PrnHeader& b, std::size_t nKeptRegions)
    : m_a(SideOf(a)), m_b(SideOf(b)) {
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
    m_nRows = std::max(m_a.nHeight, m_b.nHeight);
    m_plates.resize(static_cast<std::size_t>(std::max(m_a.nLayers, m_b.nLayers)));
    m_regions.assign(m_plates.size(), ChangeRegions(nKeptRegions));
}

void JobComparison::AddRow(int y, const std::uint8_t* const* ppA, const std::uint8_t* const* ppB) {
    for (std::size_t l = 0; l < m_plates.size(); ++l) {
        Counts& c = m_plates[l];
        const std::uint8_t* pA = l < static_cast<std::size_t>(m_a.nLayers) ? ppA[l] : nullptr;
        const std::uint8_t* pB = l < static_cast<std::size_t>(m_b.nLayers) ? ppB[l] : nullptr;
        const int nWidthA = pA ? m_a.nWidth : 0;
        const int nWidthB = pB ? m_b.nWidth : 0;
        const int nCommon = std::min(nWidthA, nWidthB);
        std::uint64_t nSumA = 0, nSumB = 0;
        m_changedAt.clear();
        for (int x = 0; x < nCommon; ++x) {
            const unsigned ca = m_a.code[pA[x]], cb = m_b.code[pB[x]];
            nSumA += ca;
            nSumB += cb;
            if (ca * m_b.nMax != cb * m_a.nMax) m_changedAt.push_back(x);
        }
        // Where only one job has the dot, its ink is a change.
        for (int x = nCommon; x < nWidthA; ++x) {
            const unsigned ca = m_a.code[pA[x]];
            nSumA += ca;
            if (ca != 0) m_changedAt.push_back(x);
        }
        for (int x = nCommon; x < nWidthB; ++x) {
            const unsigned cb = m_b.code[pB[x]];
            nSumB += cb;
            if (cb != 0) m_changedAt.push_back(x);
        }
        c.nChanged += m_changedAt.size();
        c.nSumA += nSumA;
        c.nSumB += nSumB;
        // The row's changed dots as runs of dots at most the regions' reach apart.
        m_runs.clear();
        for (const int x : m_changedAt) {
            if (!m_runs.empty() && x - m_runs.back().x1 <= ChangeRegions::kReach) {
                m_runs.back().x1 = x;
                ++m_runs.back().nDots;
            } else {
                m_runs.push_back({x, x, 1});
            }
        }
        m_regions[l].AddRow(y, m_runs);
    }
}

void JobComparison::Finish() {
    for (ChangeRegions& regions : m_regions)
        regions.Finish();
}

std::vector<PlateComparison> JobComparison::Plates() const {
    const double dAreaA = static_cast<double>(m_a.nWidth) * m_a.nHeight;
    const double dAreaB = static_cast<double>(m_b.nWidth) * m_b.nHeight;
    const double dLarger = std::max(dAreaA, dAreaB);
    std::vector<PlateComparison> plates;
    for (std::size_t l = 0; l < m_plates.size(); ++l) {
        const Counts& c = m_plates[l];
        PlateComparison p;
        p.nChanged = c.nChanged;
        p.dChangedShare = dLarger > 0 ? static_cast<double>(c.nChanged) / dLarger * 100 : 0;
        if (l < static_cast<std::size_t>(m_a.nLayers) && dAreaA > 0)
            p.dInkA = static_cast<double>(c.nSumA) / dAreaA / m_a.nMax * 100;
        if (l < static_cast<std::size_t>(m_b.nLayers) && dAreaB > 0)
            p.dInkB = static_cast<double>(c.nSumB) / dAreaB / m_b.nMax * 100;
        p.nRegions = m_regions[l].Count();
        p.regions = m_regions[l].Largest();
        plates.push_back(p);
    }
    return plates;
}

std::uint64_t JobComparison::ChangedDots() const {
    std::uint64_t n = 0;
    for (const Counts& c : m_plates)
        n += c.nChanged;
    return n;
}
