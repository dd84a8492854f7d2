#include "inspect/StatsReport.h"

#include <cstdio>

std::string StatsLayerName(std::size_t nLayer, const InkOrder& order) {
    if (nLayer < 4) return std::string(InkRoleName(order.RoleOf(static_cast<int>(nLayer))));
    return "Extra ink " + std::to_string(nLayer + 1);
}

namespace {

std::string Fixed(double d, int nDecimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", nDecimals, d);
    return buf;
}

std::string MmOrNull(const std::optional<double>& d) {
    return d ? Fixed(*d, 3) : "null";
}

std::string TotalText(const char* pTitle, const TotalInkStats& t, const SelectionStats& s) {
    return std::string(pTitle) + ": max " + Fixed(t.dMaxPercent, 2) + " %, above " +
           std::to_string(s.nLimitPercent) + " %: " + Fixed(t.dAbovePercent, 2) + " % of dots (" +
           std::to_string(t.nAboveDots) + ")\n";
}

std::string TotalJson(const TotalInkStats& t) {
    return "{\"max_percent\": " + Fixed(t.dMaxPercent, 4) +
           ", \"above_limit_dots\": " + std::to_string(t.nAboveDots) +
           ", \"above_limit_percent\": " + Fixed(t.dAbovePercent, 4) + "}";
}

} // namespace

std::string StatsAsText(const SelectionStats& s, const InkOrder& order) {
    const DotRect& r = s.rect;
    std::string sText = "Region: " + std::to_string(r.nWidth) + " x " + std::to_string(r.nHeight) +
                        " dots at " + std::to_string(r.nX) + ", " + std::to_string(r.nY);
    if (s.dWidthMm && s.dHeightMm)
        sText += " (" + Fixed(*s.dWidthMm, 2) + " x " + Fixed(*s.dHeightMm, 2) + " mm)";
    sText += "\n";
    for (std::size_t l = 0; l < s.layers.size(); ++l)
        sText += "Layer " + std::to_string(l) + " (" + StatsLayerName(l, order) + "): mean ink " +
                 Fixed(s.layers[l].dMeanInkPercent, 2) + " %, inked dots " +
                 Fixed(s.layers[l].dInkedPercent, 2) + " %\n";
    const std::string sWindow = std::to_string(s.nWindow);
    sText +=
        TotalText(("Total ink (window " + sWindow + " x " + sWindow + ")").c_str(), s.total, s);
    if (s.firstFour) sText += TotalText("Total ink of layers 0-3", *s.firstFour, s);
    return sText;
}

std::string StatsAsJson(const SelectionStats& s, const InkOrder& order) {
    const DotRect& r = s.rect;
    std::string j =
        "{\n  \"region\": {\"x\": " + std::to_string(r.nX) + ", \"y\": " + std::to_string(r.nY) +
        ", \"width\": " + std::to_string(r.nWidth) + ", \"height\": " + std::to_string(r.nHeight) +
        ", \"dots\": " + std::to_string(s.nDots) + ", \"width_mm\": " + MmOrNull(s.dWidthMm) +
        ", \"height_mm\": " + MmOrNull(s.dHeightMm) + "},\n";
    j += "  \"window\": " + std::to_string(s.nWindow) +
         ",\n  \"tac_limit_percent\": " + std::to_string(s.nLimitPercent) + ",\n  \"layers\": [";
    for (std::size_t l = 0; l < s.layers.size(); ++l) {
        j += l ? ",\n    " : "\n    ";
        j += "{\"index\": " + std::to_string(l) + ", \"ink\": \"" + StatsLayerName(l, order) +
             "\", \"mean_ink_percent\": " + Fixed(s.layers[l].dMeanInkPercent, 4) +
             ", \"inked_percent\": " + Fixed(s.layers[l].dInkedPercent, 4) + "}";
    }
    j += "\n  ],\n  \"total_ink\": " + TotalJson(s.total);
    if (s.firstFour) j += ",\n  \"total_ink_layers_0_3\": " + TotalJson(*s.firstFour);
    j += "\n}\n";
    return j;
}
