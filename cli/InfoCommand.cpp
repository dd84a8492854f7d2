// `info`: a file's header field by field, its size, and the ink coverage of its layers.
#include "cli/Command.h"
#include "cli/HeaderReport.h"
#include "cli/PrnIo.h"
#include "inspect/InkOrder.h"
#include "inspect/SelectionAccumulator.h"
#include "inspect/StatsReport.h"
#include "platform/CFileException.h"
#include "platform/Counted.h"
#include "platform/EscapedText.h"
#include "platform/FileKind.h"
#include "platform/JsonWriter.h"
#include "prn/DotCodes.h"
#include "reduce/CoverageAccumulator.h"
#include "reduce/InkCoverage.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

namespace {

const OptionSpec kOptions[] = {
    {"json", 0, false, "",
     "print one JSON object instead of text, with these keys:\n"
     "  file, file_size, expected_size (null beyond 64 bits),\n"
     "  header (null below 48 bytes): magic, dpi_x, dpi_y, line_bytes,\n"
     "    height, width, reserved_24, layer_count (nColor), bits_per_dot\n"
     "    (nColorBit), reserved_36 (three numbers),\n"
     "  readable (true when the reader accepts the file),\n"
     "  errors (why it was refused), warnings (what reads differently than\n"
     "    it seems),\n"
     "  layers: [{index, role (cyan/magenta/yellow/black or null),\n"
     "    mean_ink_percent, inked_percent}],\n"
     "  total_ink (null below four layers): {max_percent, above_300_percent}\n"
     "  region_stats (with the options below): {region: {x, y, width,\n"
     "    height, dots, width_mm, height_mm}, window, tac_limit_percent,\n"
     "    layers: [{index, ink, mean_ink_percent, inked_percent}],\n"
     "    total_ink: {max_percent, above_limit_dots, above_limit_percent},\n"
     "    total_ink_layers_0_3 (more than four layers only)}"},
    {"region", 0, true, "X,Y,W,H",
     "the statistics for the rectangle of W x H dots whose top left dot is\n"
     "  X, Y (from 0); a rectangle reaching past the job is cut to it\n"
     "  (default: the whole job)"},
    {"window", 0, true, "N",
     "the sampling window of the total ink, N x N dots, N odd from 1 to 101\n"
     "  (default 1: each dot alone)",
     ValueCompletion::kWords, "1 3 5 11 31 51 101"},
    {"tac-limit", 0, true, "P",
     "the total-ink limit in percent, a whole number from 1 to 100 x the\n"
     "  file's layers (default 300)"},
    {"inks", 0, true, "ORDER",
     "the inks of layers 0-3, any order of the letters C, M, Y and K (default\n"
     "  CMYK); names the layers in every figure",
     ValueCompletion::kWords, "CMYK KCMY KCYM"},
};

// What the region figures are asked for with; nothing when no option asks for them.
struct StatsRequest {
    // Checked against the job only in PlanStats, because the job's width and height come from the
    // header, which RunInfo reads after the options are parsed.
    std::optional<DotRegion> region; // the whole job when absent
    // Kept odd and within 1 to 101 by ParseInfoOptions; 1 takes each dot's total ink alone.
    int nWindow = 1;
    // Left empty rather than set to 300, so that PlanStats checks only a limit the user gave
    // against the file's layer count.
    std::optional<std::uint32_t> nLimitPercent; // 300 when absent
};

// The parsed command line; stats is empty unless --region, --window or --tac-limit was given, and
// RunInfo plans the region figures only when it is set.
struct InfoOptions {
    bool bJson = false;
    // Replaced only when --inks parses; otherwise InkOrder's default construction stands.
    InkOrder order;
    std::optional<StatsRequest> stats;
};

// Reads the options into InfoOptions and throws UsageError for a bad --inks, --region or --window
// value. Here --tac-limit is bounded only by kPrnMaxLayers, because the file's layer count is not
// known yet.
InfoOptions ParseInfoOptions(const CliArgs& args) {
    InfoOptions options;
    options.bJson = args.Has("json");
    if (const auto sInks = args.Value("inks")) {
        std::string sError;
        const std::optional<InkOrder> order = InkOrder::Parse(*sInks, &sError);
        if (!order) throw UsageError("--inks: " + sError);
        options.order = *order;
    }
    // With none of the three region options, stats stays empty and no region pass is planned;
    // --inks alone names the layers without asking for region figures.
    if (!args.Has("region") && !args.Has("window") && !args.Has("tac-limit")) return options;
    // emplace makes the request with its defaults (whole job, window 1, no limit), and each option
    // given then overwrites one of them.
    StatsRequest& request = options.stats.emplace();
    if (const auto sRegion = args.Value("region"))
        request.region = ParseRegion(*sRegion, "--region");
    if (const auto sWindow = args.Value("window")) {
        // ParseCount bounds the value first: --window 103 is refused by ParseCount, while --window
        // 4 passes it and is refused by the odd check below.
        request.nWindow = static_cast<int>(ParseCount(*sWindow, "--window", 1, 101));
        if (request.nWindow % 2 == 0)
            throw UsageError("--window: expected an odd number of dots (1, 3, 5, ... 101), got " +
                             *sWindow);
    }
    // The ceiling depends on the file's layers and is checked once the header is read.
    if (const auto sLimit = args.Value("tac-limit"))
        request.nLimitPercent = ParseCount(*sLimit, "--tac-limit", 1, 100 * kPrnMaxLayers);
    return options;
}

// The lower-case name of layer k's ink in the composite, or nothing past layer 3.
std::optional<std::string> RoleName(const InkOrder& order, std::size_t k) {
    // Only layers 0-3 have a composite role, so a fifth or later layer shows '-' in the text table
    // and null for role in JSON.
    if (k >= 4) return std::nullopt;
    std::string s(InkRoleName(order.RoleOf(static_cast<int>(k))));
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Holds everything RunInfo learned about the file, and both FormatText and FormatJson read it, so
// the two outputs show the same state. check can be present while bReadable is false, which is how
// a refused file still gets its header printed.
struct InfoReport {
    std::string sPath;
    std::optional<HeaderReport> check; // absent when the file cannot be opened
    bool bReadable = false;
    // Comes from OpenPrnBands, or is replaced wholesale by BandRefusalReasons when reading fails
    // part way through the bands.
    std::vector<std::string> errors;
    // Filled only after a band pass that did not fail; otherwise it stays empty and no layer rows
    // are printed.
    std::vector<LayerCoverage> coverage;
    // Also set only after a band pass that did not fail, from the accumulator's Total().
    std::optional<TotalInk> totalInk;
    InkOrder order;
    std::optional<SelectionStats> stats; // the region figures, when asked for
};

// Formats one double with a printf format into a 64-byte buffer; snprintf truncates rather than
// overruns, and the percent figures here are far shorter than that.
std::string Fmt(const char* pFormat, double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pFormat, d);
    return buf;
}

// Indents the label by two spaces and pads it to 18 columns so the values line up, always leaving
// at least one space. For example, "  nMagic" (8 characters) gains 10 spaces, while a 20-character
// label gains one.
std::string Row(const std::string& sLabel, const std::string& sValue) {
    std::string s = "  " + sLabel;
    s.resize(std::max<size_t>(s.size() + 1, 18), ' ');
    return s + sValue + "\n";
}

// Builds the text report in a fixed order: path, size, header fields, per-layer table, total ink,
// region statistics, then notes. When the file could not be inspected at all, only the path line
// is printed.
std::string FormatText(const InfoReport& r) {
    std::string s = "file " + PrintableText(r.sPath) + "\n";
    if (!r.check) return s;
    const HeaderReport& check = *r.check;
    s += Row("file size", Counted(check.FileSize(), "byte"));
    // Header() is empty when the file is too short to hold a header; the size and the notes are
    // still printed.
    if (const auto& header = check.Header()) {
        const PrnHeader& h = *header;
        // ExpectedSize() is empty when 48 + nLineBytes x nHeight x nColor does not fit in 64 bits;
        // the formula is then shown alone.
        auto nExpected = check.ExpectedSize();
        // The formula is written out with the header's own numbers so a size mismatch can be
        // checked by hand: "48 + 4096 x 1000 x 4" gives 16,384,048 bytes.
        const std::string sFormula = "48 + " + std::to_string(h.nLineBytes) + " x " +
                                     std::to_string(h.nHeight) + " x " + std::to_string(h.nColor);
        s += Row("expected size", nExpected ? Counted(*nExpected, "byte") + " = " + sFormula
                                            : sFormula + " bytes, beyond 64 bits");
        char sMagic[16];
        // Only the text report shows the magic in hex; JSON writes it as a plain unsigned number.
        std::snprintf(sMagic, sizeof sMagic, "0x%X", h.nMagic);
        s += "header\n";
        s += Row("nMagic", sMagic);
        s += Row("nDpiX", std::to_string(h.nDpiX) + " dpi");
        s += Row("nDpiY", std::to_string(h.nDpiY) + " dpi");
        s += Row("nLineBytes", Counted(h.nLineBytes, "byte") + " per line slot");
        s += Row("nHeight", Counted(h.nHeight, "line"));
        s += Row("nWidth", Counted(h.nWidth, "dot") + " per line");
        s += Row("reserved", std::to_string(h.nReserved1) + " (bytes 24-27)");
        s += Row("nColor", Counted(h.nColor, "layer"));
        s += Row("nColorBit", Counted(h.nColorBit, "bit") + " per dot");
        s += Row("reserved", std::to_string(h.nReserved2[0]) + " " +
                                 std::to_string(h.nReserved2[1]) + " " +
                                 std::to_string(h.nReserved2[2]) + " (bytes 36-47)");
    }
    // One row per layer: the index padded to 16 columns, then the mean and inked shares
    // right-aligned in 8 characters each, then the composite role.
    if (!r.coverage.empty()) {
        s += "layers          mean ink    inked dots  composite role\n";
        for (size_t k = 0; k < r.coverage.size(); ++k) {
            std::string sLine = "  " + std::to_string(k);
            sLine.resize(16, ' ');
            std::string sMean = Fmt("%.2f %%", r.coverage[k].dMeanInkPercent);
            std::string sInked = Fmt("%.2f %%", r.coverage[k].dInkedPercent);
            // Pads on the left only when the value is shorter than 8, so "12.50 %" (7 characters)
            // gets one space and "100.00 %" gets none. A longer value just shifts the row instead
            // of underflowing the size_t count.
            sMean.insert(0, sMean.size() < 8 ? 8 - sMean.size() : 0, ' ');
            sInked.insert(0, sInked.size() < 8 ? 8 - sInked.size() : 0, ' ');
            sLine += sMean + "    " + sInked + "    " + RoleName(r.order, k).value_or("-");
            s += sLine + "\n";
        }
    }
    if (r.totalInk) {
        s += "total ink of layers 0-3\n";
        s += Row("maximum (TAC)", Fmt("%.1f %%", r.totalInk->dMaxPercent));
        s += Row("above 300 %", Fmt("%.2f %% of the area", r.totalInk->dAbove300Percent));
    }
    // Indents every line of StatsAsText by two spaces. Without a final newline, find gives npos,
    // substr takes the rest and nAt jumps to the end; with one, nAt lands exactly on size(), so no
    // empty line is added.
    if (r.stats) {
        s += "region statistics (ink % = stored code / largest code)\n";
        const std::string sStats = StatsAsText(*r.stats, r.order);
        for (std::size_t nAt = 0; nAt < sStats.size();) {
            const std::size_t nEnd = sStats.find('\n', nAt);
            s += "  " + sStats.substr(nAt, nEnd - nAt) + "\n";
            nAt = nEnd == std::string::npos ? sStats.size() : nEnd + 1;
        }
    }
    // Warnings come last and are reached only when there is a header report, since the function
    // returned early without one.
    std::vector<std::string> warnings = check.Warnings();
    if (!warnings.empty()) {
        s += "notes\n";
        for (const std::string& sWarning : warnings)
            s += "  " + sWarning + "\n";
    }
    return s;
}

// Writes one JSON object whose keys always appear in the same order. Every key except region_stats
// is always present, with null standing for a part that could not be had; region_stats is left out
// entirely when the figures were not computed.
std::string FormatJson(const InfoReport& r) {
    std::string s;
    JsonWriter json(s);
    json.BeginObject();
    json.Key("file");
    json.String(r.sPath);
    json.Key("file_size");
    // file_size is null only when no header report could be made; the conditional picks which
    // writer call runs.
    r.check ? json.Unsigned(r.check->FileSize()) : json.Null();
    json.Key("expected_size");
    // Empty either when there is no report or when the expected size overflows 64 bits; both cases
    // print null.
    auto nExpected = r.check ? r.check->ExpectedSize() : std::nullopt;
    nExpected ? json.Unsigned(*nExpected) : json.Null();
    json.Key("header");
    // header is null both when the file could not be inspected and when it is too short to hold a
    // header.
    if (r.check && r.check->Header()) {
        const PrnHeader& h = *r.check->Header();
        json.BeginObject();
        json.Key("magic");
        json.Unsigned(h.nMagic);
        json.Key("dpi_x");
        json.Integer(h.nDpiX);
        json.Key("dpi_y");
        json.Integer(h.nDpiY);
        json.Key("line_bytes");
        json.Unsigned(h.nLineBytes);
        json.Key("height");
        json.Unsigned(h.nHeight);
        json.Key("width");
        json.Unsigned(h.nWidth);
        json.Key("reserved_24");
        json.Unsigned(h.nReserved1);
        json.Key("layer_count");
        json.Unsigned(h.nColor);
        json.Key("bits_per_dot");
        json.Unsigned(h.nColorBit);
        json.Key("reserved_36");
        json.BeginArray();
        // The three reserved values go out as an array in their stored order.
        for (std::uint32_t n : h.nReserved2)
            json.Unsigned(n);
        json.EndArray();
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("readable");
    json.Bool(r.bReadable);
    json.Key("errors");
    json.BeginArray();
    for (const std::string& sError : r.errors)
        json.String(sError);
    json.EndArray();
    json.Key("warnings");
    json.BeginArray();
    // Warnings come from the header report, so the array stays empty without one, even when errors
    // were found.
    if (r.check)
        for (const std::string& sWarning : r.check->Warnings())
            json.String(sWarning);
    json.EndArray();
    json.Key("layers");
    json.BeginArray();
    for (size_t k = 0; k < r.coverage.size(); ++k) {
        json.BeginObject();
        json.Key("index");
        json.Unsigned(k);
        json.Key("role");
        // Same role rule as the text table: a name for layers 0-3, null beyond them.
        const std::optional<std::string> sRole = RoleName(r.order, k);
        sRole ? json.String(*sRole) : json.Null();
        json.Key("mean_ink_percent");
        // Written with four decimals; JsonWriter::Number writes null for a value that is not
        // finite.
        json.Number(r.coverage[k].dMeanInkPercent, 4);
        json.Key("inked_percent");
        json.Number(r.coverage[k].dInkedPercent, 4);
        json.EndObject();
    }
    json.EndArray();
    json.Key("total_ink");
    if (r.totalInk) {
        json.BeginObject();
        json.Key("max_percent");
        json.Number(r.totalInk->dMaxPercent, 4);
        json.Key("above_300_percent");
        json.Number(r.totalInk->dAbove300Percent, 4);
        json.EndObject();
    } else {
        json.Null();
    }
    if (r.stats) {
        json.Key("region_stats");
        WriteStatsJson(json, *r.stats, r.order);
    }
    json.EndObject();
    return s;
}

// The accumulator for the region figures of a file with header h, or nothing with the reason in
// sRefusal when they cannot be had for it.
std::optional<SelectionAccumulator> PlanStats(const StatsRequest& request, const PrnHeader& h,
                                              std::string& sRefusal) {
    // Checks, in order, the layer count, a requested limit, the bit depth, and finally the region
    // through SelectionAccumulator::Plan. The first failure sets sRefusal and returns empty.
    // RunInfo then still measures coverage and prints the report, and exits with failure because
    // the refusal is not empty.
    if (h.nColor < 1 || h.nColor > kPrnMaxLayers) {
        sRefusal = "ink figures need 1 to " + std::to_string(kPrnMaxLayers) +
                   " layers; the file has " + std::to_string(h.nColor);
        return std::nullopt;
    }
    // A limit given must be one the layers can reach; the default stays 300 whatever they are.
    const std::uint32_t nLimit = request.nLimitPercent.value_or(300);
    // For example, a three-layer file reaches at most 300 %, so --tac-limit 350 is refused here
    // while 300 passes.
    if (request.nLimitPercent && nLimit > 100 * h.nColor) {
        sRefusal = "--tac-limit " + std::to_string(nLimit) + " % is above the " +
                   std::to_string(100 * h.nColor) + " % that the file's " +
                   Counted(h.nColor, "layer") + " can reach";
        return std::nullopt;
    }
    // The region figures decode the dots, so only the depths DotCodes supports are accepted.
    if (!DotCodes::IsSupportedDepth(h.nColorBit)) {
        sRefusal = "ink figures need 1, 2, 4 or 8 bits per dot; the file has " +
                   std::to_string(h.nColorBit);
        return std::nullopt;
    }
    // The whole job as a region, used when --region was not given.
    const DotRegion whole{0, 0, static_cast<int>(h.nWidth), static_cast<int>(h.nHeight)};
    const DotRegion region = request.region.value_or(whole);
    // The header fields are narrowed to int here, and the region and job size reach Plan in that
    // form.
    const JobShape shape{static_cast<int>(h.nWidth), static_cast<int>(h.nHeight),
                         static_cast<int>(h.nColor), h.nColorBit,
                         static_cast<int>(h.nDpiX),  static_cast<int>(h.nDpiY)};
    std::string sError;
    std::optional<SelectionAccumulator> stats =
        SelectionAccumulator::Plan(shape, {region.nX, region.nY, region.nWidth, region.nHeight},
                                   request.nWindow, static_cast<int>(nLimit), &sError);
    if (!stats) {
        // The refusal names the region and the job size in dots so the user can see which edge was
        // missed, e.g. "--region 0,0,5000,100: ... of 4000 x 3000 dots".
        sRefusal = "--region " + std::to_string(region.nX) + "," + std::to_string(region.nY) + "," +
                   std::to_string(region.nWidth) + "," + std::to_string(region.nHeight) + ": " +
                   sError + " of " + std::to_string(h.nWidth) + " x " + std::to_string(h.nHeight) +
                   " dots";
    }
    return stats;
}

// Runs the command in order: parse, open the file for band reading, inspect the header on its own,
// measure every band in one pass, then print and choose the exit status. It returns kExitFailed
// for an unreadable file or a refused region request, and kExitOk otherwise. A UsageError from the
// options is not caught here.
int RunInfo(const CliArgs& args, Progress& progress) {
    InfoReport report;
    // The single operand is fetched before the options are parsed.
    report.sPath = args.SingleOperand("FILE.prn");
    const InfoOptions options = ParseInfoOptions(args);
    report.order = options.order;
    std::string sStatsRefusal;

    // One pass over bands of decoded rows: the memory of a band whatever the size of the job.
    PrnBandReader reader;
    // bReadable starts as the open's verdict; the band pass below can still turn it false.
    report.bReadable = OpenPrnBands(report.sPath, reader, report.errors);
    // The header report is made apart from the band reader, so a file the reader refuses still has
    // its size and header shown.
    try {
        // A FIFO or device was refused by the open; reading it here could wait on a writer.
        if (KindOfFile(CString(report.sPath)) != FileKind::kOther)
            report.check = HeaderReport::Inspect(CString(report.sPath));
    } catch (const CFileException&) {
        // The file cannot be opened: the reasons from the open say so.
    }
    if (report.bReadable) {
        const PrnHeader& h = reader.GetHeader();
        std::optional<SelectionAccumulator> stats;
        // A refusal from PlanStats leaves stats empty and is reported after the output; coverage
        // is still measured.
        if (options.stats) stats = PlanStats(*options.stats, h, sStatsRefusal);
        // At 1 bit a dot the coverage is counted on the packed bits, without decoding; the
        // region figures need the dots decoded.
        if (!stats && h.nColorBit == 1) reader.KeepPacked();
        // Ink is measured in codes of the file's depth: a full dot is 100 % at every depth.
        const unsigned nFullDot =
            DotCodes::IsSupportedDepth(h.nColorBit)
                ? DotCodes::ReadBackValue(h.nColorBit, DotCodes::MaxCode(h.nColorBit))
                : kFullDot;
        // Sized from the header: one tally per layer, over rows of nWidth dots.
        CoverageAccumulator coverage(h.nColor, h.nWidth, nFullDot);
        progress.Begin("measuring ink coverage of " + report.sPath);
        // Bands arrive in row order. Each one goes to the coverage accumulator and, when planned,
        // to the region accumulator together with the band's first row, so that the rows can be
        // placed in the job.
        for (PrnBand band; reader.Next(band);) {
            coverage.Add(band);
            if (stats)
                stats->AddRows(static_cast<std::int64_t>(band.nFirstRow), band.nRows,
                               band.rows.data(), band.strides.data());
            // Progress counts the rows read against the header's height.
            progress.Update(reader.GetRowsDone(), h.nHeight);
        }
        progress.Finish();
        // A failure part way through discards the partial figures: the report shows neither
        // coverage nor region statistics, and the reader's reasons replace those from the open.
        if (reader.Failed()) {
            report.bReadable = false;
            report.errors = BandRefusalReasons(report.sPath, reader);
        } else {
            report.coverage = coverage.Layers();
            report.totalInk = coverage.Total();
            // Region figures are kept only when the accumulator reports itself Complete.
            if (stats && stats->Complete()) report.stats = stats->Result();
        }
    }
    // The report is printed even for a refused file, and it is flushed before any reasons are
    // printed, so it comes first when both reach the same terminal.
    const std::string sOut = options.bJson ? FormatJson(report) : FormatText(report);
    std::fputs(sOut.c_str(), stdout);
    std::fflush(stdout);
    // An unreadable file is reported ahead of a stats refusal; both return the same status.
    if (!report.bReadable) {
        PrintReasons("info", report.sPath, report.errors);
        return kExitFailed;
    }
    if (!sStatsRefusal.empty()) {
        PrintReasons("info", report.sPath, {sStatsRefusal});
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

const Command kInfoCommand{
    "info",
    "print a file's header, size and ink coverage",
    "Usage: tintarium-cli info FILE.prn [--json] [--region X,Y,W,H] [--window N]\n"
    "                           [--tac-limit P] [--inks ORDER]\n"
    "\n"
    "Prints every header field of FILE.prn, its actual and expected size (48 + nLineBytes x\n"
    "nHeight x nColor), and for each layer the mean ink (255 = 100 %) and the share of dots that\n"
    "carry ink (value above 0). With four or more layers also the total area coverage (TAC): the\n"
    "largest sum of layers 0-3 over all dots (up to 400 %) and the share of the area above 300 %.\n"
    "Layers 0, 1, 2, 3 take the roles cyan, magenta, yellow and black in the composite.\n"
    "The file is read once, band by band, in a few tens of MB whatever the size of the job.\n"
    "\n"
    "With --region, --window or --tac-limit, also the region statistics, the figures the\n"
    "inspector shows for a selection: the region's size in dots and mm, each layer's mean ink and\n"
    "share of inked dots (ink % = stored code / largest code of the depth, so a full dot is 100 %\n"
    "at every depth), and the total ink (the sum of every layer, each dot's total averaged over a\n"
    "sampling window clipped at the job's edges): its maximum and the share of dots above the\n"
    "limit; for more than four layers also the same for layers 0-3. Same single pass.\n"
    "\n"
    "A file the reader refuses still has its header printed (when it holds 48 bytes); the reasons\n"
    "go to standard error and the exit status is 1.\n"
    "\n",
    kOptions,
    RunInfo,
    "Exit status: 0 read, 1 refused or unreadable (or a region outside the job, or a limit above\n"
    "what the layers can reach), 2 usage error.\n",
    ValueCompletion::kPrnFile,
};
