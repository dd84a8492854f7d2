// tintarium-cli diff: whether two jobs are the same, and per plate how much changed and where, in
// one pass over both files in step, band by band (a second pass only for what needs B's rows
// around each row of A: the changed dots after an offset, and moves).
#include "cli/BandRowCursor.h"
#include "cli/BandSink.h"
#include "cli/Command.h"
#include "cli/DiffReport.h"
#include "cli/PrnIo.h"
#include "imageio/ImageOutput.h"
#include "platform/AtomicFileSet.h"
#include "platform/CFileException.h"
#include "platform/EscapedText.h"
#include "prn/PrnBandReader.h"
#include "reduce/ChangeMap.h"
#include "reduce/JobComparison.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// As cmp and diff have it: same, different, trouble.
constexpr int kExitSame = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 2;

// Regions of each plate kept for the move check of --shift, at most.
constexpr std::size_t kMostCheckedRegions = 1u << 16;
// The largest map written at the jobs' own size, in pixels (it is held whole).
constexpr std::uint64_t kMostFullSizeMapPixels = 16u << 20;

// The help text of --json lists the keys that DiffReport::Json writes, and the other entries state
// the ranges that ParseRequest enforces, so a change to either side needs the matching change
// here.
const OptionSpec kOptions[] = {
    {"json", 0, false, "",
     "print one JSON object instead of text, with these keys:\n"
     "  identical (true exactly when the exit status is 0),\n"
     "  differences (the header differences, in words),\n"
     "  changed_dots, moved_dots (of every plate),\n"
     "  plates: [{layer, changed_dots, changed_share (percent of the larger\n"
     "    job's area), ink_a, ink_b (mean ink percent), offset ([dx, dy]),\n"
     "    changed_after_offset, moved_dots, region_count,\n"
     "    regions: [{x, y, w, h, x_mm, y_mm, w_mm, h_mm, changed_dots,\n"
     "      moved ([dx, dy], for a region that moved)}], the largest first}]"},
    {"output", 'o', true, "MAP",
     "write a picture of the changes (.png, .tif, .ppm or another image\n"
     "  format): A faded to light grey, each changed dot red where only A\n"
     "  has ink, blue where only B has, orange where both have but differ"},
    {"fit", 0, true, "WxH",
     "with -o: the map inside W x H pixels; a pixel holding any changed dot\n"
     "  is painted (the most, not the mean)"},
    {"shift", 0, true, "N",
     "report a region as moved by (dx, dy), |dx| and |dy| at most N (0 to\n"
     "  16), when it is what was there shifted; its dots count as moved,\n"
     "  not changed"},
    {"window", 0, true, "N",
     "compare each dot's mean ink over N x N dots (N odd, 1 to 101) instead\n"
     "  of the dot itself",
     ValueCompletion::kWords, "1 3 5 11 31 51 101"},
    {"tone", 0, true, "P",
     "with --window: a change only where the mean inks differ by more than\n"
     "  P percentage points (0 to 100, default 0)"},
    {"region", 0, true, "X,Y,W,H",
     "compare only the rectangle of W x H dots whose top left dot is X, Y\n"
     "  (cut to the larger job)"},
    {"regions", 0, true, "N", "list at most N regions a plate (default 100)"},
    {"inks", 0, true, "ORDER",
     "the inks of layers 0-3, any order of the letters C, M, Y and K (default\n"
     "  CMYK): names the plates, and colours the map's picture of A",
     ValueCompletion::kWords, "CMYK KCMY KCYM"},
};

// The command line once parsed. Each default is what applies when its option is absent: 100
// regions a plate, no move check, a window of 1 (the dot itself), no tone tolerance, the whole of
// both jobs, the default ink order and no map.
struct DiffRequest {
    std::string sA, sB;
    bool bJson = false;
    std::size_t nRegions = 100;
    int nShift = 0;
    int nWindow = 1;
    double dTone = 0;
    // Empty means the whole of both jobs; RunDiff then uses a rectangle as large as an int32
    // allows, which CutToJob trims to each job.
    std::optional<DotRegion> region;
    InkOrder inks;
    // Empty when -o was not given; every map step in RunDiff is skipped then.
    std::string sMap;
    // The --fit box as width then height, each from 1 to 1000000.
    std::optional<std::array<std::uint32_t, 2>> fit;
};

// std::stod accepts a leading number and ignores the rest, so nUsed must reach the end of the
// text: "12.5" gives 12.5, but "12.5x" stops at 4 of 5 characters and is refused. A throw from
// stod (no digits, out of range) sets nUsed to 0 so the same message follows. The test is written
// as !(d >= 0 && d <= 100) so that a NaN, for which both comparisons are false, is refused too.
double ParseTone(const std::string& sText) {
    std::size_t nUsed = 0;
    double d = -1;
    try {
        d = std::stod(sText, &nUsed);
    } catch (const std::exception&) {
        nUsed = 0;
    }
    if (nUsed != sText.size() || !(d >= 0 && d <= 100))
        throw UsageError("--tone: expected percentage points from 0 to 100, got '" + sText + "'");
    return d;
}

// Checks run in a fixed order, and an option that depends on another (--tone on --window, --fit on
// -o) is checked with Has or with a value already parsed, so the order of the options on the
// command line does not matter. Every refusal is thrown as a UsageError.
DiffRequest ParseRequest(const CliArgs& args) {
    // Exactly two operands: a third file, or only one, is refused before any option is looked at.
    if (args.Operands().size() != 2) throw UsageError("diff needs two files, A.prn and B.prn");
    DiffRequest r;
    r.sA = args.Operands()[0];
    r.sB = args.Operands()[1];
    r.bJson = args.Has("json");
    if (auto s = args.Value("regions")) r.nRegions = ParseCount(*s, "--regions", 0, 1000000);
    if (auto s = args.Value("shift")) r.nShift = static_cast<int>(ParseCount(*s, "--shift", 0, 16));
    if (auto s = args.Value("window")) {
        r.nWindow = static_cast<int>(ParseCount(*s, "--window", 1, 101));
        // ParseCount has already bounded the value to 1..101; this leaves only the odd sizes 1, 3,
        // 5 and so on up to 101.
        if (r.nWindow % 2 == 0)
            throw UsageError("--window: expected an odd number of dots (1, 3, 5, ... 101), got " +
                             *s);
    }
    if (auto s = args.Value("tone")) {
        if (!args.Has("window")) throw UsageError("--tone applies to --window");
        r.dTone = ParseTone(*s);
    }
    // Only a real move check clashes with a window: --shift 0 passes with --window, since nShift
    // stays 0.
    if (r.nShift > 0 && r.nWindow > 1)
        throw UsageError("give --shift or --window, not both: a move is of dots, not of tone");
    if (auto s = args.Value("region")) r.region = ParseRegion(*s, "--region");
    if (auto s = args.Value("inks")) {
        std::string sError;
        const std::optional<InkOrder> inks = InkOrder::Parse(*s, &sError);
        if (!inks) throw UsageError("--inks: " + sError);
        r.inks = *inks;
    }
    if (auto s = args.Value("output")) r.sMap = *s;
    if (auto s = args.Value("fit")) {
        // r.sMap was set just above, so -o anywhere on the command line satisfies this.
        if (r.sMap.empty()) throw UsageError("--fit applies to -o");
        // The box splits at its first x or X: "1024x768" gives 1024 and 768, and "1024X768" works
        // the same way; each side is parsed and bounded separately.
        const auto nX = s->find_first_of("xX");
        if (nX == std::string::npos)
            throw UsageError("--fit: expected a box such as 1024x768, got '" + *s + "'");
        r.fit = std::array<std::uint32_t, 2>{ParseCount(s->substr(0, nX), "--fit", 1, 1000000),
                                             ParseCount(s->substr(nX + 1), "--fit", 1, 1000000)};
    }
    // Both inputs are checked against the map's path while parsing, before any job is opened or
    // the map is written.
    if (!r.sMap.empty()) {
        RequireDistinctFiles(r.sA, r.sMap);
        RequireDistinctFiles(r.sB, r.sMap);
    }
    return r;
}

// Two readers kept small: the comparison holds rows of both jobs besides.
PrnBandReader::Budget DiffBudget() {
    return {4u << 20, 2u << 20};
}

// Both jobs read in step, band by band, each through a reader of its own; a refusal is told
// with its file's name.
class JobPair {
public:
    // Only a reference to the request is kept, so the request must outlive the JobPair; both
    // readers get the same budget from DiffBudget.
    explicit JobPair(const DiffRequest& r) : m_r(r), m_a(DiffBudget()), m_b(DiffBudget()) {}

    // Opens both files; false with the reasons told.
    bool Open() {
        // A is opened before B, and a failure returns at once, so when A is refused B is not
        // opened and only A's reasons are printed.
        std::vector<std::string> reasons;
        for (auto [pReader, pPath] : {std::pair{&m_a, &m_r.sA}, std::pair{&m_b, &m_r.sB}})
            if (!OpenPrnBands(*pPath, *pReader, reasons)) {
                PrintReasons("diff", *pPath, reasons);
                return false;
            }
        return true;
    }
    PrnBandReader& A() { return m_a; }
    PrnBandReader& B() { return m_b; }
    // Before the first row: the part of each job to give.
    void Cut(const DotRegion& cutA, const DotRegion& cutB) {
        m_rowsA.emplace(m_a, cutA);
        m_rowsB.emplace(m_b, cutB);
    }
    // Used to hang the map picture's sink on A's bands.
    BandRowCursor& CursorA() { return *m_rowsA; }
    // Row y of each job's cut; false, with the reasons told, when a reader failed first.
    bool Rows(int y, std::array<ComparedRow, kPrnMaxLayers>& a,
              std::array<ComparedRow, kPrnMaxLayers>& b) {
        // A's row is fetched first; when A fails, B's row y is not read and only A's file is
        // named.
        if (!m_rowsA->Rows(y, a)) {
            PrintReasons("diff", m_r.sA, BandRefusalReasons(m_r.sA, m_a));
            return false;
        }
        if (!m_rowsB->Rows(y, b)) {
            PrintReasons("diff", m_r.sB, BandRefusalReasons(m_r.sB, m_b));
            return false;
        }
        return true;
    }

private:
    const DiffRequest& m_r;
    PrnBandReader m_a, m_b;
    // Optional because a cursor needs its cut, which is known only after Open has read the
    // headers.
    std::optional<BandRowCursor> m_rowsA, m_rowsB;
};

// A copy of the header with the cut's size and every other field (layers, depth, dpi) kept, so a
// 100 x 50 cut of a 2000 x 3000 job reads as a 100 x 50 job.
PrnHeader CutHeader(PrnHeader h, const DotRegion& cut) {
    h.nWidth = static_cast<std::uint32_t>(cut.nWidth);
    h.nHeight = static_cast<std::uint32_t>(cut.nHeight);
    return h;
}

// Prints one reason under sPath and gives exit status 2, so a caller can return its result
// directly.
int Trouble(const std::string& sPath, const std::string& sWhy) {
    PrintReasons("diff", sPath, {sWhy});
    return kExitTrouble;
}

// A's picture under the map: its composite (its first layer where it has fewer than four), at
// the map's scale, gathered as the bands of the first pass come.
struct MapPicture {
    // Kept on the heap because the sink is built from *rows: the gathered image keeps its address
    // when the MapPicture is moved out of StartMapPicture.
    std::unique_ptr<ImageRows> rows;
    std::unique_ptr<BandSink> sink;
};

MapPicture StartMapPicture(const PrnHeader& hA, const PreviewSize& map, const DotRegion& common,
                           const InkOrder& inks, bool bPacked) {
    MapPicture picture;
    // A cut with no layers or no dots gives an empty picture, and PaintMap then paints the changes
    // on plain white.
    if (hA.nColor == 0 || hA.nWidth == 0 || hA.nHeight == 0) return picture;
    // A's picture takes the share of the map that A's cut has of the common area. Example: A 1000
    // dots wide, common 2000, map 500 pixels, so 1000 x 500 / 2000 = 250 pixels. The product is
    // taken in 64 bits, and the result is clamped to at least 1 pixel and at most one pixel a dot;
    // nCommon is never below nDots, so the divisor is not zero.
    const auto scaled = [](std::uint32_t nDots, std::uint32_t nPixels, int nCommon) {
        return std::clamp<std::uint32_t>(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(nDots) * nPixels /
                                       static_cast<std::uint64_t>(nCommon)),
            1, nDots);
    };
    const PreviewSize size{scaled(hA.nWidth, map.nWidth, common.nWidth),
                           scaled(hA.nHeight, map.nHeight, common.nHeight)};
    // Four or more layers give a three-channel colour composite; fewer give layer 0 alone in one
    // grey channel.
    const bool bComposite = hA.nColor >= 4;
    picture.rows = std::make_unique<ImageRows>(size.nWidth, size.nHeight, bComposite ? 3 : 1);
    if (bComposite) {
        InkLayers layers{};
        // The composite takes its inks in cyan, magenta, yellow, black order, so each role is
        // turned into the layer that --inks gives it.
        const InkRole roles[] = {InkRole::Cyan, InkRole::Magenta, InkRole::Yellow, InkRole::Black};
        for (std::size_t n = 0; n < 4; ++n)
            layers[n] = static_cast<std::uint32_t>(inks.LayerOf(roles[n]));
        picture.sink = BandSink::ForComposite(hA, layers, size, bPacked, *picture.rows);
    } else {
        picture.sink = BandSink::ForLayer(hA, 0, size, *picture.rows);
    }
    return picture;
}

// The map: A's picture in its corner of a white image of the map's size, the changes painted.
cv::Mat PaintMap(const MapPicture& picture, const ChangeMap& map) {
    // A white eight-bit, three-channel image the size of the map, rows by columns.
    cv::Mat image(static_cast<int>(map.Size().nHeight), static_cast<int>(map.Size().nWidth),
                  CV_8UC3, cv::Scalar(255, 255, 255));
    if (picture.rows) {
        cv::Mat a = picture.rows->Gathered();
        // A grey picture is turned into three channels so that it can be copied into the colour
        // image.
        if (a.channels() == 1) cv::cvtColor(a, a, cv::COLOR_GRAY2BGR);
        // The copy is clipped to both images and placed at the top left, where the jobs are
        // aligned.
        const cv::Rect inside(0, 0, std::min(a.cols, image.cols), std::min(a.rows, image.rows));
        a(inside).copyTo(image(inside));
    }
    // The changes are painted last, so they lie over A's picture.
    map.Paint(image);
    return image;
}

// Reads the rows of both jobs once more, for what the first pass found needs B's rows around A's.
bool RunSecondPass(const DiffRequest& r, const DotRegion& cutA, const DotRegion& cutB, bool bPacked,
                   int nRows, JobComparison& comparison, ShiftedComparison& second,
                   Progress& progress) {
    // A fresh JobPair opens both files again and reads them from the start; the first pass's
    // readers are left as they are.
    JobPair jobs(r);
    if (!jobs.Open()) return false;
    PrnBandReader& readerA = jobs.A();
    PrnBandReader& readerB = jobs.B();
    // One bit for each plate the second pass needs: plates 0 and 2 give 0b101.
    std::uint32_t nMask = 0;
    for (int l = 0; l < comparison.PlateCount(); ++l)
        if (second.NeedsPlate(l)) nMask |= 1u << l;
    // A job none of whose layers are needed is not read at all: its rows stay away.
    const auto layersOf = [](const PrnHeader& h) {
        // The bits of the layers a job has: 3 layers give 0b111. From 32 layers on every bit is
        // set, as a shift by 32 would be undefined.
        return h.nColor >= 32 ? ~0u : (1u << h.nColor) - 1;
    };
    // A job whose layers are all outside the mask gets an empty cut in the Cut call below, so none
    // of its rows are read.
    const bool bReadA = (nMask & layersOf(readerA.GetHeader())) != 0;
    const bool bReadB = (nMask & layersOf(readerB.GetHeader())) != 0;
    readerA.SelectLayers(nMask);
    readerB.SelectLayers(nMask);
    // The second pass keeps the stored bits whenever bPacked allows, whether or not there is a
    // map, since no picture is gathered here.
    if (bPacked) {
        readerA.KeepPacked();
        readerB.KeepPacked();
    }
    const DotRegion none{};
    jobs.Cut(bReadA ? cutA : none, bReadB ? cutB : none);
    std::array<ComparedRow, kPrnMaxLayers> a{}, b{};
    progress.Begin("comparing at the offsets found and looking for moves");
    for (int y = 0; y < nRows; ++y) {
        if (!jobs.Rows(y, a, b)) return false;
        for (int l = 0; l < comparison.PlateCount(); ++l) {
            if (!second.NeedsPlate(l)) continue;
            // For each needed plate, A's row is handed over before B's, into the rows of the
            // shifted comparison that belong to row y.
            comparison.Shiftable(true, a[static_cast<std::size_t>(l)], second.RowOfA(l, y));
            comparison.Shiftable(false, b[static_cast<std::size_t>(l)], second.RowOfB(l, y));
        }
        second.RowDone(y);
        // Progress is told every 64 rows, starting at row 0.
        if (y % 64 == 0)
            progress.Update(static_cast<std::uint64_t>(y), static_cast<std::uint64_t>(nRows));
    }
    // The second pass's results are folded into the comparison only after its last row; when a row
    // fails, the function returns before Adopt.
    second.Finish();
    progress.Finish();
    comparison.Adopt(second);
    return true;
}

int RunDiff(const CliArgs& args, Progress& progress) {
    // A UsageError, here or from the --region check below, is not caught in this function and
    // passes to its caller.
    const DiffRequest r = ParseRequest(args);
    // The map's format is checked before either job is opened, so a map that could not be written
    // is refused before any work.
    if (!r.sMap.empty())
        if (auto sProblem = ImageFormatProblem(r.sMap, ImageKind::kColour))
            return Trouble(r.sMap, *sProblem);
    JobPair jobs(r);
    try {
        if (!jobs.Open()) return kExitTrouble;
        PrnBandReader& readerA = jobs.A();
        PrnBandReader& readerB = jobs.B();
        const PrnHeader& hA = readerA.GetHeader();
        const PrnHeader& hB = readerB.GetHeader();
        // As large as an int32 allows, so that CutToJob trims it to each job's own size.
        const DotRegion whole{0, 0, std::numeric_limits<std::int32_t>::max(),
                              std::numeric_limits<std::int32_t>::max()};
        const DotRegion asked = r.region.value_or(whole);
        const DotRegion cutA = CutToJob(asked, hA.nWidth, hA.nHeight);
        const DotRegion cutB = CutToJob(asked, hB.nWidth, hB.nHeight);
        // The larger of the two cuts in each direction, from the asked origin: A at 1000 x 800 and
        // B at 900 x 1200 dots give 1000 x 1200.
        const DotRegion common{asked.nX, asked.nY, std::max(cutA.nWidth, cutB.nWidth),
                               std::max(cutA.nHeight, cutB.nHeight)};
        // Only an explicit --region is refused for covering nothing; two jobs of zero size
        // compared whole go on with zero rows.
        if (r.region && (common.nWidth == 0 || common.nHeight == 0))
            throw UsageError("--region " + std::to_string(asked.nX) + "," +
                             std::to_string(asked.nY) + "," + std::to_string(asked.nWidth) + "," +
                             std::to_string(asked.nHeight) + " lies outside both jobs (A is " +
                             std::to_string(hA.nWidth) + " x " + std::to_string(hA.nHeight) +
                             " dots, B " + std::to_string(hB.nWidth) + " x " +
                             std::to_string(hB.nHeight) + ")");

        // The map, at the jobs' size or fitted.
        std::optional<ChangeMap> map;
        MapPicture picture;
        PreviewSize mapSize{static_cast<std::uint32_t>(common.nWidth),
                            static_cast<std::uint32_t>(common.nHeight)};
        if (!r.sMap.empty()) {
            if (r.fit)
                mapSize = FitPreview(mapSize.nWidth, mapSize.nHeight, hA.nDpiX, hA.nDpiY,
                                     (*r.fit)[0], (*r.fit)[1], false);
            else if (std::uint64_t{mapSize.nWidth} * mapSize.nHeight > kMostFullSizeMapPixels)
                return Trouble(r.sMap, "a map of " + std::to_string(mapSize.nWidth) + " x " +
                                           std::to_string(mapSize.nHeight) +
                                           " pixels is too large to hold: give --fit WxH");
            // The map spans the common area in dots and is drawn at mapSize, the fitted size or
            // the jobs' own size.
            map.emplace(static_cast<std::uint32_t>(common.nWidth),
                        static_cast<std::uint32_t>(common.nHeight), mapSize);
        }
        const bool bMapReduced =
            map && (mapSize.nWidth != static_cast<std::uint32_t>(common.nWidth) ||
                    mapSize.nHeight != static_cast<std::uint32_t>(common.nHeight));
        // Stored bits are compared as stored, unless a cut or the map's picture needs them decoded.
        const bool bPacked = hA.nColorBit == 1 && hB.nColorBit == 1 && !r.region;
        // The first pass keeps the bits stored only with no map, or with a reduced map of a
        // composite; a full-size map or a one-layer picture needs decoded rows for its sink.
        const bool bPackedFirst = bPacked && (!map || (bMapReduced && hA.nColor >= 4));
        if (bPackedFirst) {
            readerA.KeepPacked();
            readerB.KeepPacked();
        }
        // The picture and the comparison both see the cut's size, not the job's.
        const PrnHeader cutHeaderA = CutHeader(hA, cutA);
        if (map) picture = StartMapPicture(cutHeaderA, mapSize, common, r.inks, bPackedFirst);

        ComparisonOptions options;
        options.nKeptRegions = r.nRegions;
        options.nWindow = r.nWindow;
        options.dTone = r.dTone;
        // Regions are recorded for the move check only with --shift, at most kMostCheckedRegions
        // of them.
        options.nRecordedRegions = r.nShift > 0 ? kMostCheckedRegions : 0;
        // The comparison paints into the map through this pointer, so the map must live until the
        // comparison is done; both are locals of this function.
        options.pMap = map ? &*map : nullptr;
        JobComparison comparison(cutHeaderA, CutHeader(hB, cutB), options);
        // The headers are compared as given, not as cut, so the header differences describe the
        // whole jobs.
        comparison.CompareHeaders(hA, hB);
        // Cut must come before CursorA, which needs the cursor it makes.
        jobs.Cut(cutA, cutB);
        if (picture.sink)
            jobs.CursorA().onBand = [&picture](const PrnBand& band) { picture.sink->Add(band); };
        std::array<ComparedRow, kPrnMaxLayers> a{}, b{};
        progress.Begin("comparing " + PrintableText(r.sA) + " with " + PrintableText(r.sB));
        for (int y = 0; y < comparison.RowCount(); ++y) {
            if (!jobs.Rows(y, a, b)) return kExitTrouble;
            comparison.AddRow(y, a.data(), b.data());
            if (y % 64 == 0)
                progress.Update(static_cast<std::uint64_t>(y),
                                static_cast<std::uint64_t>(comparison.RowCount()));
        }
        progress.Finish();
        // Finish comes after the last row and before SecondPass, which works from the first pass's
        // results.
        comparison.Finish();
        // An empty result means nothing found needs the rows read again, and the second pass is
        // skipped.
        if (std::optional<ShiftedComparison> second = comparison.SecondPass(r.nShift))
            if (!RunSecondPass(r, cutA, cutB, bPacked, comparison.RowCount(), comparison, *second,
                               progress))
                return kExitTrouble;

        // The map is written after the second pass so that moves found there are in it; Commit is
        // reached only when WriteImage has succeeded.
        if (map) {
            const cv::Mat image = PaintMap(picture, *map);
            AtomicFileSet files;
            try {
                if (!WriteImage(r.sMap, image, &files))
                    return Trouble(r.sMap, "the " + ImageExtension(r.sMap) +
                                               " codec could not encode the map");
                files.Commit();
            } catch (const CFileException& e) {
                return Trouble(r.sMap, std::string("cannot write: ") + e.what());
            }
        }

        DiffReport report;
        report.sA = r.sA;
        report.sB = r.sB;
        report.a = hA;
        report.b = hB;
        report.nOriginX = asked.nX;
        report.nOriginY = asked.nY;
        report.nShift = r.nShift;
        // The note is set only when moves were looked for and more regions were found than could
        // be recorded.
        report.bMovesIncomplete = r.nShift > 0 && comparison.RecordedTooMany();
        report.inks = r.inks;
        report.pComparison = &comparison;
        const std::string sOut = r.bJson ? report.Json() : report.Text();
        std::fputs(sOut.c_str(), stdout);
        std::fflush(stdout);
        // The report is printed in both cases; only the exit status tells same (0) from different
        // (1).
        return comparison.Identical() ? kExitSame : kExitDiffer;
    } catch (const CFileException& e) {
        PrintReasons("diff", r.sA, {e.what()});
        return kExitTrouble;
    } catch (const std::bad_alloc&) {
        PrintReasons("diff", r.sA, {"not enough memory to compare these jobs"});
        return kExitTrouble;
    }
}

} // namespace

// The usage and exit-status texts restate the constants above: a shift of at most 16, moves looked
// for in 65536 regions (kMostCheckedRegions), a full-size map up to 16 Mi pixels
// (kMostFullSizeMapPixels), and exit statuses 0, 1 and 2.
const Command kDiffCommand{
    "diff",
    "compare two jobs: whether they are the same, what changed on each plate, and where",
    "Usage: tintarium-cli diff A.prn B.prn [--json] [-o MAP [--fit WxH]] [--shift N]\n"
    "                          [--window N [--tone P]] [--region X,Y,W,H] [--regions N]\n"
    "                          [--inks ORDER]\n"
    "\n"
    "Compares the jobs dot by dot in one pass over both files, band by band: their headers\n"
    "(every difference among layer count, depth, width, height and dpi, in words), then per plate\n"
    "the dots whose codes differ and their share of the larger job's area, and each job's mean\n"
    "ink. The jobs are aligned at their top-left dot; where only one of them has a dot (outside\n"
    "the other's size, or on a layer only one has) an inked dot counts as changed. Jobs of\n"
    "different depths are compared in ink, exactly: codes a and b are equal when a x (largest\n"
    "code of B) = b x (largest code of A). At one bit a dot the stored bits are compared as\n"
    "stored. Padding beyond a line's dots never counts.\n"
    "Changed dots at most 8 dots apart across and down belong to one region; each plate's\n"
    "regions are counted and the largest listed with their boxes in dots and mm (at A's dpi),\n"
    "each with the command that opens it in the viewer (the text lists ten a plate).\n"
    "Each plate's offset is the whole-dot shift (dx, dy), each within 16 dots, that leaves the\n"
    "fewest changed dots when B's dot x + dx, y + dy is matched with A's x, y: every shift is\n"
    "tried on a sample of rows spread over the plate, and the dots changed after it are then\n"
    "counted exactly in a second pass (inked dots that leave or enter across an edge count).\n"
    "With --shift a region that is the same content moved is reported with its move and its\n"
    "dots counted as moved, not changed (moves are looked for in the first 65536 regions of a\n"
    "plate). With --window N the dots' mean inks over N x N dots are compared instead, and\n"
    "with --tone P only a difference of more than P points counts: a re-screened job whose\n"
    "tone is unchanged reads as the same (the offset and changed_after_offset still count dots).\n"
    "The map of -o is held whole: at the jobs' own size up to 16 Mi pixels; --fit reduces it.\n"
    "\n",
    kOptions,
    RunDiff,
    "Exit status, as cmp and diff have it (unlike the other commands' 1 for a refused file):\n"
    "0 the jobs are the same (equal headers, no dot changed beyond the tolerances given), 1 they\n"
    "differ, 2 trouble (a file refused or unreadable, a map that cannot be written, not enough\n"
    "memory, a usage error).\n",
    ValueCompletion::kPrnFile,
};
