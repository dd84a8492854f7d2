// `info`: a file's header field by field, its size, and the ink coverage of its layers.
#include "cli/Command.h"
#include "cli/Counted.h"
#include "cli/CoverageAccumulator.h"
#include "cli/HeaderReport.h"
#include "cli/InkCoverage.h"
#include "cli/JsonWriter.h"
#include "cli/PrnIo.h"
#include "platform/CFileException.h"
#include "platform/FileKind.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

const OptionSpec kOptions[] = {{"json", 0, false}};

constexpr const char* kRoles[] = {"cyan", "magenta", "yellow", "black"};

struct InfoReport {
    std::string sPath;
    std::optional<HeaderReport> check; // absent when the file cannot be opened
    bool bReadable = false;
    std::vector<std::string> errors;
    std::vector<LayerCoverage> coverage;
    std::optional<TotalInk> totalInk;
};

std::string Fmt(const char* pFormat, double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pFormat, d);
    return buf;
}

std::string Row(const std::string& sLabel, const std::string& sValue) {
    std::string s = "  " + sLabel;
    s.resize(std::max<size_t>(s.size() + 1, 18), ' ');
    return s + sValue + "\n";
}

std::string FormatText(const InfoReport& r) {
    std::string s = "file " + r.sPath + "\n";
    if (!r.check) return s;
    const HeaderReport& check = *r.check;
    s += Row("file size", Counted(check.FileSize(), "byte"));
    if (const auto& header = check.Header()) {
        const PrnHeader& h = *header;
        auto nExpected = check.ExpectedSize();
        const std::string sFormula = "48 + " + std::to_string(h.nLineBytes) + " x " +
                                     std::to_string(h.nHeight) + " x " + std::to_string(h.nColor);
        s += Row("expected size", nExpected ? Counted(*nExpected, "byte") + " = " + sFormula
                                            : sFormula + " bytes, beyond 64 bits");
        char sMagic[16];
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
    if (!r.coverage.empty()) {
        s += "layers          mean ink    inked dots  composite role\n";
        for (size_t k = 0; k < r.coverage.size(); ++k) {
            std::string sLine = "  " + std::to_string(k);
            sLine.resize(16, ' ');
            std::string sMean = Fmt("%.2f %%", r.coverage[k].dMeanInkPercent);
            std::string sInked = Fmt("%.2f %%", r.coverage[k].dInkedPercent);
            sMean.insert(0, sMean.size() < 8 ? 8 - sMean.size() : 0, ' ');
            sInked.insert(0, sInked.size() < 8 ? 8 - sInked.size() : 0, ' ');
            sLine += sMean + "    " + sInked + "    " + (k < 4 ? kRoles[k] : "-");
            s += sLine + "\n";
        }
    }
    if (r.totalInk) {
        s += "total ink of layers 0-3\n";
        s += Row("maximum (TAC)", Fmt("%.1f %%", r.totalInk->dMaxPercent));
        s += Row("above 300 %", Fmt("%.2f %% of the area", r.totalInk->dAbove300Percent));
    }
    std::vector<std::string> warnings = check.Warnings();
    if (!warnings.empty()) {
        s += "notes\n";
        for (const std::string& sWarning : warnings)
            s += "  " + sWarning + "\n";
    }
    return s;
}

std::string FormatJson(const InfoReport& r) {
    std::string s;
    JsonWriter json(s);
    json.BeginObject();
    json.Key("file");
    json.String(r.sPath);
    json.Key("file_size");
    r.check ? json.Unsigned(r.check->FileSize()) : json.Null();
    json.Key("expected_size");
    auto nExpected = r.check ? r.check->ExpectedSize() : std::nullopt;
    nExpected ? json.Unsigned(*nExpected) : json.Null();
    json.Key("header");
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
        k < 4 ? json.String(kRoles[k]) : json.Null();
        json.Key("mean_ink_percent");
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
    json.EndObject();
    return s;
}

int RunInfo(const CliArgs& args, Progress& progress) {
    InfoReport report;
    report.sPath = args.SingleOperand("FILE.prn");
    const bool bJson = args.Has("json");

    // One pass over bands of decoded rows: the memory of a band whatever the size of the job.
    PrnBandReader reader;
    report.bReadable = OpenPrnBands(report.sPath, reader, report.errors);
    try {
        // A FIFO or device was refused by the open; reading it here could wait on a writer.
        if (KindOfFile(CString(report.sPath)) != FileKind::kOther)
            report.check = HeaderReport::Inspect(CString(report.sPath));
    } catch (const CFileException&) {
        // The file cannot be opened: the reasons from the open say so.
    }
    if (report.bReadable) {
        const PrnHeader& h = reader.GetHeader();
        CoverageAccumulator coverage(h.nColor, h.nWidth);
        progress.Begin("measuring ink coverage of " + report.sPath);
        for (PrnBand band; reader.Next(band);) {
            coverage.Add(band);
            progress.Update(reader.GetRowsDone(), h.nHeight);
        }
        progress.Finish();
        if (reader.Failed()) {
            report.bReadable = false;
            report.errors = BandRefusalReasons(report.sPath, reader);
        } else {
            report.coverage = coverage.Layers();
            report.totalInk = coverage.Total();
        }
    }
    const std::string sOut = bJson ? FormatJson(report) : FormatText(report);
    std::fputs(sOut.c_str(), stdout);
    std::fflush(stdout);
    if (!report.bReadable) {
        PrintReasons("info", report.sPath, report.errors);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

const Command kInfoCommand{
    "info",
    "print a file's header, size and ink coverage",
    "Usage: tintarium-cli info FILE.prn [--json]\n"
    "\n"
    "Prints every header field of FILE.prn, its actual and expected size (48 + nLineBytes x\n"
    "nHeight x nColor), and for each layer the mean ink (255 = 100 %) and the share of dots that\n"
    "carry ink (value above 0). With four or more layers also the total area coverage (TAC): the\n"
    "largest sum of layers 0-3 over all dots (up to 400 %) and the share of the area above 300 %.\n"
    "Layers 0, 1, 2, 3 take the roles cyan, magenta, yellow and black in the composite.\n"
    "The file is read once, band by band, in a few tens of MB whatever the size of the job.\n"
    "\n"
    "A file the reader refuses still has its header printed (when it holds 48 bytes); the reasons\n"
    "go to standard error and the exit status is 1.\n"
    "\n"
    "Options:\n"
    "  --json      print one JSON object instead of text, with these keys:\n"
    "                file, file_size, expected_size (null beyond 64 bits),\n"
    "                header (null below 48 bytes): magic, dpi_x, dpi_y, line_bytes, height,\n"
    "                  width, reserved_24, layer_count (nColor), bits_per_dot (nColorBit),\n"
    "                  reserved_36 (three numbers),\n"
    "                readable (true when the reader accepts the file),\n"
    "                errors (why it was refused), warnings (what reads differently than it "
    "seems),\n"
    "                layers: [{index, role (cyan/magenta/yellow/black or null), mean_ink_percent,\n"
    "                  inked_percent}],\n"
    "                total_ink (null below four layers): {max_percent, above_300_percent}\n"
    "  -h, --help  show this help\n"
    "\n"
    "Exit status: 0 read, 1 refused or unreadable, 2 usage error.\n",
    kOptions,
    RunInfo,
};
