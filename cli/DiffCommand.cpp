// tintarium-cli diff: whether two jobs are the same, and per plate how much changed, in one pass
// over both files in step, band by band.
#include "cli/Command.h"
#include "cli/PrnIo.h"
#include "platform/CFileException.h"
#include "platform/EscapedText.h"
#include "platform/JsonWriter.h"
#include "prn/PrnBandReader.h"
#include "reduce/JobComparison.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// As cmp and diff have it: same, different, trouble.
constexpr int kExitSame = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 2;

const OptionSpec kOptions[] = {
    {"json", 0, false, "",
     "print one JSON object instead of text, with these keys:\n"
     "  identical (true exactly when the exit status is 0),\n"
     "  differences (the header differences, in words),\n"
     "  changed_dots (of every plate),\n"
     "  plates: [{layer, changed_dots, changed_share (percent of the larger\n"
     "    job's area), ink_a, ink_b (mean ink percent), region_count,\n"
     "    regions: [{x, y, w, h, changed_dots}], the largest first}]"},
    {"regions", 0, true, "N", "list at most N regions a plate (default 100)"},
};

// Regions listed in the text, at most, a plate.
constexpr std::size_t kTextRegions = 10;

// The rows of a job in order, from the bands of one pass.
class RowCursor {
public:
    explicit RowCursor(PrnBandReader& reader) : m_reader(reader) {}

    // Row y of every layer into pp (nullptr past the job's last row); false when the reader
    // failed before reaching it.
    bool Rows(int y, std::array<const std::uint8_t*, kPrnMaxLayers>& pp) {
        pp.fill(nullptr);
        const PrnHeader& h = m_reader.GetHeader();
        if (y >= static_cast<int>(h.nHeight)) return true;
        while (static_cast<std::uint64_t>(y) >= m_band.nFirstRow + m_band.nRows)
            if (!m_reader.Next(m_band)) return false;
        const std::size_t i = static_cast<std::size_t>(y) - m_band.nFirstRow;
        for (std::uint32_t l = 0; l < h.nColor && l < kPrnMaxLayers; ++l)
            pp[l] = m_band.Row(l, i);
        return true;
    }

private:
    PrnBandReader& m_reader;
    PrnBand m_band;
};

std::string Fixed(double d, int nDecimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, d);
    return text;
}

std::string Describe(const PrnHeader& h) {
    return std::to_string(h.nColor) + " layers, " + std::to_string(h.nColorBit) + " bit" +
           (h.nColorBit == 1 ? "" : "s") + " a dot, " + std::to_string(h.nWidth) + " x " +
           std::to_string(h.nHeight) + " dots, " + std::to_string(h.nDpiX) + " x " +
           std::to_string(h.nDpiY) + " dpi";
}

std::string AsText(const std::string& sA, const PrnHeader& a, const std::string& sB,
                   const PrnHeader& b, const JobComparison& comparison) {
    std::string sText = "A: " + PrintableText(sA) + ": " + Describe(a) + "\n" +
                        "B: " + PrintableText(sB) + ": " + Describe(b) + "\n";
    for (const std::string& sDifference : comparison.Differences())
        sText += "header: " + sDifference + "\n";
    const std::vector<PlateComparison> plates = comparison.Plates();
    for (std::size_t l = 0; l < plates.size(); ++l) {
        const PlateComparison& p = plates[l];
        sText += "plate " + std::to_string(l) + ": " + std::to_string(p.nChanged) +
                 " changed dots (" + Fixed(p.dChangedShare, 4) + " % of the area), ink " +
                 Fixed(p.dInkA, 2) + " % in A, " + Fixed(p.dInkB, 2) + " % in B";
        if (p.nRegions > 0) sText += ", in " + std::to_string(p.nRegions) + " regions";
        sText += "\n";
        for (std::size_t n = 0; n < std::min(p.regions.size(), kTextRegions); ++n) {
            const ChangeRegion& r = p.regions[n];
            sText += "  region at " + std::to_string(r.x0) + "," + std::to_string(r.y0) + ", " +
                     std::to_string(r.x1 - r.x0 + 1) + " x " + std::to_string(r.y1 - r.y0 + 1) +
                     " dots: " + std::to_string(r.nDots) + " changed\n";
        }
    }
    sText += comparison.Identical() ? "the jobs are the same\n" : "the jobs differ\n";
    return sText;
}

std::string AsJson(const JobComparison& comparison) {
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
    json.Unsigned(comparison.ChangedDots());
    json.Key("plates");
    json.BeginArray();
    const std::vector<PlateComparison> plates = comparison.Plates();
    for (std::size_t l = 0; l < plates.size(); ++l) {
        json.BeginObject(JsonWriter::Layout::kInline);
        json.Key("layer");
        json.Unsigned(l);
        json.Key("changed_dots");
        json.Unsigned(plates[l].nChanged);
        json.Key("changed_share");
        json.Number(plates[l].dChangedShare, 6);
        json.Key("ink_a");
        json.Number(plates[l].dInkA, 4);
        json.Key("ink_b");
        json.Number(plates[l].dInkB, 4);
        json.Key("region_count");
        json.Unsigned(plates[l].nRegions);
        json.Key("regions");
        json.BeginArray(JsonWriter::Layout::kInline);
        for (const ChangeRegion& r : plates[l].regions) {
            json.BeginObject(JsonWriter::Layout::kInline);
            json.Key("x");
            json.Integer(r.x0);
            json.Key("y");
            json.Integer(r.y0);
            json.Key("w");
            json.Integer(r.x1 - r.x0 + 1);
            json.Key("h");
            json.Integer(r.y1 - r.y0 + 1);
            json.Key("changed_dots");
            json.Unsigned(r.nDots);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return sJson;
}

int RunDiff(const CliArgs& args, Progress& progress) {
    if (args.Operands().size() != 2) throw UsageError("diff needs two files, A.prn and B.prn");
    const std::string& sA = args.Operands()[0];
    const std::string& sB = args.Operands()[1];
    PrnBandReader readerA, readerB;
    std::vector<std::string> reasons;
    try {
        if (!OpenPrnBands(sA, readerA, reasons)) {
            PrintReasons("diff", sA, reasons);
            return kExitTrouble;
        }
        if (!OpenPrnBands(sB, readerB, reasons)) {
            PrintReasons("diff", sB, reasons);
            return kExitTrouble;
        }
        const std::size_t nRegions =
            args.Has("regions") ? ParseCount(*args.Value("regions"), "--regions", 0, 1000000) : 100;
        JobComparison comparison(readerA.GetHeader(), readerB.GetHeader(), nRegions);
        RowCursor rowsA(readerA), rowsB(readerB);
        std::array<const std::uint8_t*, kPrnMaxLayers> a{}, b{};
        progress.Begin("comparing " + PrintableText(sA) + " with " + PrintableText(sB));
        for (int y = 0; y < comparison.RowCount(); ++y) {
            if (!rowsA.Rows(y, a)) {
                PrintReasons("diff", sA, BandRefusalReasons(sA, readerA));
                return kExitTrouble;
            }
            if (!rowsB.Rows(y, b)) {
                PrintReasons("diff", sB, BandRefusalReasons(sB, readerB));
                return kExitTrouble;
            }
            comparison.AddRow(y, a.data(), b.data());
            if (y % 64 == 0)
                progress.Update(static_cast<std::uint64_t>(y),
                                static_cast<std::uint64_t>(comparison.RowCount()));
        }
        progress.Finish();
        comparison.Finish();
        const std::string sOut =
            args.Has("json") ? AsJson(comparison)
                             : AsText(sA, readerA.GetHeader(), sB, readerB.GetHeader(), comparison);
        std::fputs(sOut.c_str(), stdout);
        std::fflush(stdout);
        return comparison.Identical() ? kExitSame : kExitDiffer;
    } catch (const CFileException& e) {
        PrintReasons("diff", sA, {e.what()});
        return kExitTrouble;
    }
}

} // namespace

const Command kDiffCommand{
    "diff",
    "compare two jobs: whether they are the same, and how much of each plate changed",
    "Usage: tintarium-cli diff A.prn B.prn [--json] [--regions N]\n"
    "\n"
    "Compares the jobs dot by dot in one pass over both files, band by band: their headers\n"
    "(every difference among layer count, depth, width, height and dpi, in words), then per plate\n"
    "the dots whose codes differ and their share of the larger job's area, and each job's mean\n"
    "ink. The jobs are aligned at their top-left dot; where only one of them has a dot (outside\n"
    "the other's size, or on a layer only one has) an inked dot counts as changed. Jobs of\n"
    "different depths are compared in ink, exactly: codes a and b are equal when a x (largest\n"
    "code of B) = b x (largest code of A). Padding beyond a line's dots never counts.\n"
    "Changed dots at most 8 dots apart across and down belong to one region; each plate's\n"
    "regions are counted and the largest listed with their boxes (the text lists ten).\n"
    "\n",
    kOptions,
    RunDiff,
    "Exit status, as cmp and diff have it (unlike the other commands' 1 for a refused file):\n"
    "0 the jobs are the same (equal headers, no dot changed), 1 they differ, 2 trouble (a file\n"
    "refused or unreadable, a usage error).\n",
    ValueCompletion::kPrnFile,
};
