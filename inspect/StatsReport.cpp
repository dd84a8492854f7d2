/*
 * Turns a selection's figures into a readable report and into a JSON object. StatsAsText builds
 * lines for the region, each layer and the window's total ink, plus a second total for layers 0-3
 * when present. WriteStatsJson emits the same figures through a JsonWriter at its current place,
 * and StatsAsJson runs it into a fresh string. Both forms use StatsLayerName for the inks of
 * layers 0-3, so the ink order passed in decides those names.
 */
#include "inspect/StatsReport.h"

#include <cstdio>

// Layers 0-3 are named by their role in the order; layer 4 gives "Extra ink 5".
std::string StatsLayerName(std::size_t nLayer, const InkOrder& order) {
    if (nLayer < 4) return std::string(InkRoleName(order.RoleOf(static_cast<int>(nLayer))));
    return "Extra ink " + std::to_string(nLayer + 1);
}

namespace {

std::string Fixed(double d, int nDecimals) {
    char buf[64];
    // The precision is taken from the argument list, so Fixed(3.14159, 2) yields "3.14".
    std::snprintf(buf, sizeof buf, "%.*f", nDecimals, d);
    return buf;
}

// The limit shown is the selection's, not the total's, so both total lines quote the same
// percentage.
std::string TotalText(const char* pTitle, const TotalInkStats& t, const SelectionStats& s) {
    return std::string(pTitle) + ": max " + Fixed(t.dMaxPercent, 2) + " %, above " +
           std::to_string(s.nLimitPercent) + " %: " + Fixed(t.dAbovePercent, 2) + " % of dots (" +
           std::to_string(t.nAboveDots) + ")\n";
}

void WriteTotalJson(JsonWriter& json, const TotalInkStats& t) {
    json.BeginObject(JsonWriter::Layout::kInline);
    json.Key("max_percent");
    json.Number(t.dMaxPercent, 4);
    json.Key("above_limit_dots");
    json.Unsigned(t.nAboveDots);
    json.Key("above_limit_percent");
    json.Number(t.dAbovePercent, 4);
    json.EndObject();
}

} // namespace

std::string StatsAsText(const SelectionStats& s, const InkOrder& order) {
    const DotRect& r = s.rect;
    std::string sText = "Region: " + std::to_string(r.nWidth) + " x " + std::to_string(r.nHeight) +
                        " dots at " + std::to_string(r.nX) + ", " + std::to_string(r.nY);
    // The size in millimetres appears only when both sides are known.
    if (s.dWidthMm && s.dHeightMm)
        sText += " (" + Fixed(*s.dWidthMm, 2) + " x " + Fixed(*s.dHeightMm, 2) + " mm)";
    sText += "\n";
    for (std::size_t l = 0; l < s.layers.size(); ++l)
        // An extra ink is known by its layer: "Layer 4 (extra ink)".
        sText += "Layer " + std::to_string(l) + " (" +
                 (l < 4 ? StatsLayerName(l, order) : std::string("extra ink")) + "): mean ink " +
                 Fixed(s.layers[l].dMeanInkPercent, 2) + " %, inked dots " +
                 Fixed(s.layers[l].dInkedPercent, 2) + " %\n";
    const std::string sWindow = std::to_string(s.nWindow);
    sText +=
        TotalText(("Total ink (window " + sWindow + " x " + sWindow + ")").c_str(), s.total, s);
    if (s.firstFour) sText += TotalText("Total ink of layers 0-3", *s.firstFour, s);
    return sText;
}

void WriteStatsJson(JsonWriter& json, const SelectionStats& st, const InkOrder& order,
                    const StatsSource* pSource) {
    // Writes the size with three decimals, or null, so the width and height keys are always
    // present.
    const auto mmOrNull = [&](const std::optional<double>& d) {
        d ? json.Number(*d, 3) : json.Null();
    };
    json.BeginObject();
    // Without a source the object starts directly with "region".
    if (pSource) {
        json.Key("source");
        json.BeginObject(JsonWriter::Layout::kInline);
        json.Key("path");
        json.String(pSource->sPath);
        json.Key("bytes");
        json.Unsigned(pSource->nBytes);
        json.EndObject();
    }
    json.Key("region");
    json.BeginObject(JsonWriter::Layout::kInline);
    json.Key("x");
    json.Integer(st.rect.nX);
    json.Key("y");
    json.Integer(st.rect.nY);
    json.Key("width");
    json.Integer(st.rect.nWidth);
    json.Key("height");
    json.Integer(st.rect.nHeight);
    json.Key("dots");
    json.Unsigned(st.nDots);
    json.Key("width_mm");
    mmOrNull(st.dWidthMm);
    json.Key("height_mm");
    mmOrNull(st.dHeightMm);
    json.EndObject();
    json.Key("window");
    json.Integer(st.nWindow);
    json.Key("tac_limit_percent");
    json.Integer(st.nLimitPercent);
    json.Key("layers");
    json.BeginArray();
    // Unlike the text report, every layer here is named by StatsLayerName, so layer 4 reads "Extra
    // ink 5".
    for (std::size_t l = 0; l < st.layers.size(); ++l) {
        json.BeginObject(JsonWriter::Layout::kInline);
        json.Key("index");
        json.Unsigned(l);
        json.Key("ink");
        json.String(StatsLayerName(l, order));
        json.Key("mean_ink_percent");
        json.Number(st.layers[l].dMeanInkPercent, 4);
        json.Key("inked_percent");
        json.Number(st.layers[l].dInkedPercent, 4);
        json.EndObject();
    }
    json.EndArray();
    json.Key("total_ink");
    WriteTotalJson(json, st.total);
    // The key is left out entirely when there is no first-four total, rather than written as null.
    if (st.firstFour) {
        json.Key("total_ink_layers_0_3");
        WriteTotalJson(json, *st.firstFour);
    }
    json.EndObject();
}

std::string StatsAsJson(const SelectionStats& stats, const InkOrder& order,
                        const StatsSource* pSource) {
    std::string sJson;
    // The writer fills sJson, which holds the whole object once WriteStatsJson has closed it.
    JsonWriter json(sJson);
    WriteStatsJson(json, stats, order, pSource);
    return sJson;
}
