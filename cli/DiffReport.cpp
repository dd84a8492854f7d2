/*
 * Turns a finished JobComparison into the text or the JSON object that diff prints. Both forms
 * walk the same plates and regions, move each region's corner by the origin of the compared
 * rectangle so that positions are in the jobs' own dots, and give millimetres at A's dpi only when
 * both of A's resolutions are positive. The text lists at most ten regions a plate and adds for
 * each a viewer command quoted with ShellWord; the JSON lists every region the comparison kept.
 */
#include "cli/DiffReport.h"

#include "platform/EscapedText.h"
#include "platform/JsonWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Regions listed in the text, at most, a plate.
constexpr std::size_t kTextRegions = 10;

// Fixed-point text with nDecimals decimals: Fixed(12.3456, 2) gives "12.35".
std::string Fixed(double d, int nDecimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, d);
    return text;
}

// One line such as "4 layers, 1 bit a dot, 1000 x 800 dots, 720 x 720 dpi"; any depth other than 1
// reads "bits".
std::string Describe(const PrnHeader& h) {
    return std::to_string(h.nColor) + " layers, " + std::to_string(h.nColorBit) + " bit" +
           (h.nColorBit == 1 ? "" : "s") + " a dot, " + std::to_string(h.nWidth) + " x " +
           std::to_string(h.nHeight) + " dots, " + std::to_string(h.nDpiX) + " x " +
           std::to_string(h.nDpiY) + " dpi";
}

// Dots as millimetres at A's resolution; negative when the resolution is not known.
double Millimetres(int nDots, int nDpi) {
    // Example: 720 dots at 360 dpi are 720 x 25.4 / 360 = 50.8 mm. Callers test the dpi first, so
    // -1 is never printed.
    return nDpi > 0 ? nDots * 25.4 / nDpi : -1;
}

// Layers 0 to 3 take the lower-cased name of the role --inks gives them; layer 4 and above read
// "plate 4 (extra ink)" and so on.
std::string PlateName(const InkOrder& inks, std::size_t l) {
    if (l >= 4) return "plate " + std::to_string(l) + " (extra ink)";
    std::string s(InkRoleName(inks.RoleOf(static_cast<int>(l))));
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "plate " + std::to_string(l) + " (" + s + ")";
}

} // namespace

// A word made only of letters, digits and the characters _./-,=+:@% is returned as it is. Any
// other word, the empty one included, is put in single quotes, each quote inside becoming '\''
// (close, escaped quote, reopen): it's becomes 'it'\''s', and an empty word becomes ''.
std::string ShellWord(const std::string& sText) {
    const bool bPlain = !sText.empty() && std::all_of(sText.begin(), sText.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("_./-,=+:@%").find(c) != std::string_view::npos;
    });
    if (bPlain) return sText;
    std::string s = "'";
    for (const char c : sText)
        s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

std::string DiffReport::Text() const {
    const JobComparison& comparison = *pComparison;
    std::string sText = "A: " + PrintableText(sA) + ": " + Describe(a) + "\n" +
                        "B: " + PrintableText(sB) + ": " + Describe(b) + "\n";
    for (const std::string& sDifference : comparison.Differences())
        sText += "header: " + sDifference + "\n";
    // The plates are fetched once and walked by index, which is also the layer number.
    const std::vector<PlateComparison> plates = comparison.Plates();
    for (std::size_t l = 0; l < plates.size(); ++l) {
        const PlateComparison& p = plates[l];
        sText += PlateName(inks, l) + ": " + std::to_string(p.nChanged) + " changed dots (" +
                 Fixed(p.dChangedShare, 4) + " % of the area), ink " + Fixed(p.dInkA, 2) +
                 " % in A, " + Fixed(p.dInkB, 2) + " % in B";
        if (p.nRegions > 0) sText += ", in " + std::to_string(p.nRegions) + " regions";
        sText += "\n";
        // The offset line is printed only for a plate whose offset is not 0,0.
        if (p.offset[0] != 0 || p.offset[1] != 0)
            sText += "  offset " + std::to_string(p.offset[0]) + "," + std::to_string(p.offset[1]) +
                     " (B's dot x + dx, y + dy matches A's x, y): " +
                     std::to_string(p.nChangedAfterOffset) + " changed dots after it\n";
        if (p.nMoved > 0)
            sText += "  " + std::to_string(p.nMoved) + " dots moved by at most " +
                     std::to_string(nShift) + " dots, not counted as changed\n";
        // At most kTextRegions regions a plate; the JSON lists them all.
        for (std::size_t n = 0; n < std::min(p.regions.size(), kTextRegions); ++n) {
            const ChangeRegion& r = p.regions[n];
            const int x = r.x0 + nOriginX, y = r.y0 + nOriginY;
            // The corners are inclusive: x0 = 10 and x1 = 19 give a width of 10 dots.
            const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
            sText += "  region at " + std::to_string(x) + "," + std::to_string(y) + ", " +
                     std::to_string(w) + " x " + std::to_string(h) + " dots";
            if (a.nDpiX > 0 && a.nDpiY > 0)
                sText += " (" + Fixed(Millimetres(w, a.nDpiX), 2) + " x " +
                         Fixed(Millimetres(h, a.nDpiY), 2) + " mm at " +
                         Fixed(Millimetres(x, a.nDpiX), 2) + "," +
                         Fixed(Millimetres(y, a.nDpiY), 2) + " mm)";
            sText += ": " + std::to_string(r.nDots) +
                     (r.bMoved ? " dots moved by " + std::to_string(r.nMoveX) + "," +
                                     std::to_string(r.nMoveY)
                               : std::string(" changed")) +
                     "\n";
            // A command that opens both jobs in the viewer at this region's box, in the jobs' own
            // dots.
            sText += "    tintarium --inspect " + ShellWord(sA) + " --compare " + ShellWord(sB) +
                     " --goto " + std::to_string(x) + "," + std::to_string(y) + "," +
                     std::to_string(w) + "," + std::to_string(h) + "\n";
        }
    }
    // Set only when --shift was given and too many regions were found to check every one for a
    // move.
    if (bMovesIncomplete)
        sText += "note: too many regions to look at every one for a move; the rest count as "
                 "changed\n";
    sText += comparison.Identical() ? "the jobs are the same\n" : "the jobs differ\n";
    return sText;
}

std::string DiffReport::Json() const {
    const JobComparison& comparison = *pComparison;
    std::string sJson;
    JsonWriter json(sJson);
    json.BeginObject();
    json.Key("identical");
    json.Bool(comparison.Identical());
    json.Key("differences");
    json.BeginArray(JsonWriter::Layout::kInline);
    for (const std::string& sDifference : comparison.Differences())
        json.String(sDifference);
    json.EndArray();
    json.Key("changed_dots");
    // The total of changed dots comes from the comparison; the moved dots are summed here from the
    // plates.
    json.Unsigned(comparison.ChangedDots());
    const std::vector<PlateComparison> plates = comparison.Plates();
    std::uint64_t nMoved = 0;
    for (const PlateComparison& p : plates)
        nMoved += p.nMoved;
    json.Key("moved_dots");
    json.Unsigned(nMoved);
    // The key is written only when true, and is left out otherwise.
    if (bMovesIncomplete) {
        json.Key("moves_incomplete");
        json.Bool(true);
    }
    json.Key("plates");
    json.BeginArray();
    // Writes an integer pair as an inline [x, y] array, for offsets and moves.
    const auto pair = [&json](int x, int y) {
        json.BeginArray(JsonWriter::Layout::kInline);
        json.Integer(x);
        json.Integer(y);
        json.EndArray();
    };
    for (std::size_t l = 0; l < plates.size(); ++l) {
        const PlateComparison& p = plates[l];
        json.BeginObject(JsonWriter::Layout::kInline);
        json.Key("layer");
        json.Unsigned(l);
        json.Key("changed_dots");
        json.Unsigned(p.nChanged);
        json.Key("changed_share");
        json.Number(p.dChangedShare, 6);
        json.Key("ink_a");
        json.Number(p.dInkA, 4);
        json.Key("ink_b");
        json.Number(p.dInkB, 4);
        json.Key("offset");
        pair(p.offset[0], p.offset[1]);
        json.Key("changed_after_offset");
        json.Unsigned(p.nChangedAfterOffset);
        json.Key("moved_dots");
        json.Unsigned(p.nMoved);
        json.Key("region_count");
        json.Unsigned(p.nRegions);
        json.Key("regions");
        json.BeginArray(JsonWriter::Layout::kInline);
        // Every region the comparison kept is listed, with the same origin shift and inclusive
        // corners as the text.
        for (const ChangeRegion& r : p.regions) {
            const int x = r.x0 + nOriginX, y = r.y0 + nOriginY;
            const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
            json.BeginObject(JsonWriter::Layout::kInline);
            json.Key("x");
            json.Integer(x);
            json.Key("y");
            json.Integer(y);
            json.Key("w");
            json.Integer(w);
            json.Key("h");
            json.Integer(h);
            if (a.nDpiX > 0 && a.nDpiY > 0) {
                json.Key("x_mm");
                json.Number(Millimetres(x, a.nDpiX), 3);
                json.Key("y_mm");
                json.Number(Millimetres(y, a.nDpiY), 3);
                json.Key("w_mm");
                json.Number(Millimetres(w, a.nDpiX), 3);
                json.Key("h_mm");
                json.Number(Millimetres(h, a.nDpiY), 3);
            }
            json.Key("changed_dots");
            json.Unsigned(r.nDots);
            if (r.bMoved) {
                json.Key("moved");
                pair(r.nMoveX, r.nMoveY);
            }
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return sJson;
}
