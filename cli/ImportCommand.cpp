// `import`: a separated TIFF (one ink a sample) turned back into a ".prn", plates as they are.
#include "cli/Command.h"
#include "cli/Diagnostics.h"
#include "cli/PrnStreamWriter.h"
#include "cli/TiffSamples.h"
#include "imageio/RefusalTexts.h"
#include "imageio/TiffReader.h"
#include "platform/AtomicFileSet.h"
#include "platform/Counted.h"
#include "platform/FileKind.h"
#include "platform/MemoryBudget.h"
#include "platform/base/CheckedSize.h"
#include "platform/base/ParallelRows.h"
#include "prn/PrnHeader.h"
#include "prn/PrnHeaderCheck.h"
#include "reduce/Dither.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

const OptionSpec kOptions[] = {
    {"output", 'o', true, "P", "the .prn to write", ValueCompletion::kPrnFile},
    {"bits", 0, true, "N", "bits per dot: 1, 2, 4 or 8 (default: the TIFF's bits a sample)",
     ValueCompletion::kWords, "1 2 4 8"},
    {"dither", 0, false, "",
     "at 1, 2 or 4 bits, diffuse each dot's rounding error to its neighbours"},
    {"dpi", 0, true, "X[,Y]",
     "resolution in dots per inch, horizontal and vertical (default: the\n"
     "TIFF's; Y = X when omitted); needed when the TIFF gives none"},
    {"page", 0, true, "N", "the page of a TIFF of several pages to import, from 1"},
};

// Prints the refusal under the command's name with the path first and yields the failure status,
// so every refusal in RunImport is a single return.
int Fail(const std::string& sPath, const std::string& sText) {
    PrintError("import", sPath + ": " + sText);
    return kExitFailed;
}

// Decoded dots a band holds, over every layer.
constexpr std::uint64_t kBandBytes = 4u << 20;
// A layer's dither keeps three rows of 16-bit values and errors, and tables of a few thousand
// entries.
constexpr std::uint64_t kDitherBytesPerDot = 6;
// Allowance per layer for the dither's tables, on top of its rows.
constexpr std::uint64_t kDitherTableBytes = 64u << 10;

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

// Saturating add: an overflow gives UINT64_MAX, so an oversized total can only be refused by the
// memory check, never wrap round to a small value that passes it.
std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    return CheckedAdd(a, b).value_or(kSaturated);
}

// What the import holds at its peak: the band of decoded layers, its line slots, the dithers'
// rows and the reader's buffers, with the margin the .prn reader keeps beside its own count;
// saturates at UINT64_MAX.
std::uint64_t NeededBytes(const PrnHeader& header, std::uint64_t nBandRows, bool bDither,
                          std::uint64_t nReaderBytes) {
    // One byte per dot per ink for the decoded band: 104 rows x 10000 dots x 4 inks take 4160000
    // bytes.
    const std::uint64_t nLayers =
        CheckedProduct(nBandRows, header.nWidth, header.nColor).value_or(kSaturated);
    // nWidth + 2 counts the guard entry at each end of a dither's error rows.
    const std::uint64_t nDitherRows =
        CheckedMul(header.nWidth + 2ull, kDitherBytesPerDot).value_or(kSaturated);
    const std::uint64_t nDithers =
        bDither
            ? CheckedMul(Add(nDitherRows, kDitherTableBytes), header.nColor).value_or(kSaturated)
            : 0;
    const std::uint64_t nPeak = Add(
        Add(Add(nLayers, PrnStreamWriter::SlotBytes(header, nBandRows)), nDithers), nReaderBytes);
    // The margin is a fixed amount plus a share of the peak itself, the same margin the .prn
    // reader keeps beside its own count.
    return Add(nPeak, Add(kPrnMemoryMarginBytes, nPeak / kPrnMemoryMarginShare));
}

// The header of the .prn for the image, or what keeps a .prn from holding it.
std::optional<PrnHeader> HeaderFor(const TiffImage& image, unsigned nColorBit, const Dpi& dpi,
                                   std::string& sProblem) {
    PrnHeader header{};
    header.nMagic = kPrnMagic;
    header.nDpiX = dpi.nX;
    header.nDpiY = dpi.nY;
    header.nWidth = image.nWidth;
    header.nHeight = image.nHeight;
    header.nColor = image.nInks;
    header.nColorBit = nColorBit;
    // Line slots are padded to whole 32-bit words: 100 dots at 1 bit take (100 + 31) / 32 = 4
    // words, 16 bytes; 10 dots at 2 bits take 20 bits, one word of 4 bytes.
    const std::uint64_t nLineBytes = (std::uint64_t{image.nWidth} * nColorBit + 31) / 32 * 4;
    const std::optional<std::uint64_t> nRaster =
        CheckedProduct(nLineBytes, image.nHeight, image.nInks);
    // The raster must fit beside the 48-byte header within the largest .prn length; a product that
    // overflows 64 bits is refused the same way.
    if (!nRaster || *nRaster > kPrnMaxFileLength - kPrnHeaderSize) {
        sProblem = std::to_string(image.nWidth) + " x " + std::to_string(image.nHeight) +
                   " dots of " + Counted(image.nInks, "ink") + " at " + Counted(nColorBit, "bit") +
                   " a dot are more than a .prn holds";
        return std::nullopt;
    }
    header.nLineBytes = static_cast<std::uint32_t>(nLineBytes);
    return header;
}

// Options are parsed and the TIFF opened first, then the .prn header is built and the peak memory
// checked before any band is allocated. The image then streams band by band: row pieces are
// unpacked into per-ink layers, each layer is optionally dithered, and the band is written. The
// output is committed only after the last band.
int RunImport(const CliArgs& args, Progress& progress) {
    const std::string sInput = args.SingleOperand("IN.tif");
    const std::string sOutput = args.Required("output");
    RequirePrnOutput(sOutput);
    RequireDistinctFiles(sInput, sOutput);
    // 0: the TIFF's depth.
    const unsigned nBitsGiven = args.Has("bits") ? ParseColorBit(*args.Value("bits")) : 0;
    const bool bDpiGiven = args.Has("dpi");
    Dpi dpi = bDpiGiven ? ParseDpi(*args.Value("dpi")) : Dpi{};
    // 0 stands for no --page given, since pages given are counted from 1.
    const std::uint32_t nPage = args.Has("page")
                                    ? ParseCount(*args.Value("page"), "--page", 1,
                                                 std::numeric_limits<std::uint32_t>::max())
                                    : 0;
    const bool bDither = args.Has("dither");
    // A path that is not a regular file is refused before libtiff opens it.
    if (KindOfFile(CString(sInput)) == FileKind::kOther)
        return Fail(sInput, RefusalText::kNotRegularFile);

    // libtiff's own allocations for the file (its tag and strip arrays) may not exceed what the
    // process can have either.
    const std::optional<std::uint64_t> nAvailable = AvailableMemory();
    TiffReader reader;
    // 0 is passed only when the available memory is unknown; a known 0 is raised to 1 so the two
    // cases stay apart.
    const std::uint64_t nMaxAllocation = nAvailable ? std::max<std::uint64_t>(*nAvailable, 1) : 0;
    if (auto sProblem = reader.Open(sInput, nPage, nMaxAllocation)) return Fail(sInput, *sProblem);
    const TiffImage& image = reader.Image();
    if (!bDpiGiven) {
        std::string sWhy;
        const std::optional<TiffDpi> found = DpiOfResolution(image.resolution, sWhy);
        if (!found)
            return Fail(sInput, "no usable resolution (" + sWhy + "); give one with --dpi X[,Y]");
        dpi = {found->nX, found->nY};
    }
    // Without --bits the TIFF's own depth is kept, so samples keep their codes.
    const unsigned nColorBit = nBitsGiven != 0 ? nBitsGiven : image.nBits;
    std::string sProblem;
    const std::optional<PrnHeader> header = HeaderFor(image, nColorBit, dpi, sProblem);
    if (!header) return Fail(sInput, sProblem);

    // Rows per band so a band holds about kBandBytes dots over all inks, at least one row and at
    // most the whole image: 10000 dots x 4 inks gives 4194304 / 40000 = 104 rows.
    const std::size_t nBandRows = static_cast<std::size_t>(std::clamp<std::uint64_t>(
        kBandBytes / (std::uint64_t{image.nWidth} * image.nInks), 1, image.nHeight));
    const std::uint64_t nNeeded = NeededBytes(*header, nBandRows, bDither, reader.BufferBytes());
    // Refused before the band, slots and dithers are allocated, with both counts in the message.
    if (nAvailable && nNeeded > *nAvailable)
        return Fail(sInput, RefusalText::NotEnoughMemory(nNeeded, *nAvailable));
    // A band holds one row, or rows of at most kBandBytes dots: the product cannot overflow.
    const auto nBandDots = static_cast<std::size_t>(*CheckedMul(nBandRows, image.nWidth));
    std::vector<std::vector<std::uint8_t>> layers(image.nInks);
    for (auto& layer : layers)
        layer.resize(nBandDots);
    // The dot value of every code a sample can hold.
    std::uint8_t valueOf[256] = {};
    // Only codes the TIFF's depth can hold are filled: at 2 bits codes 0 to 3, at 8 bits all 256.
    for (unsigned nCode = 0; nCode < (1u << image.nBits); ++nCode)
        valueOf[nCode] = DotValue(nCode, image.nBits, nColorBit);
    // One dither per ink, each keeping its error rows across bands, so the error of a band's last
    // row carries into the first row of the next band.
    std::vector<RowDither> dithers;
    if (bDither)
        for (std::uint16_t k = 0; k < image.nInks; ++k)
            dithers.emplace_back(image.nWidth, nColorBit);

    AtomicFileSet files; // OUT.prn keeps its old contents unless the whole file is written
    try {
        // The writer's file belongs to the set, which moves it into place only on Commit.
        PrnStreamWriter writer(files.Create(sOutput), *header, nBandRows);
        progress.Begin("importing " + sInput);
        for (std::uint32_t y0 = 0; y0 < image.nHeight;
             y0 += static_cast<std::uint32_t>(nBandRows)) {
            const std::size_t nRows = std::min<std::size_t>(nBandRows, image.nHeight - y0);
            // The pieces of the band's rows, up to the last dot of its last row.
            for (TiffRowPiece piece;
                 piece.nRow + 1u < y0 + nRows || piece.nFirstDot + piece.nDots < image.nWidth;) {
                if (!reader.Next(piece)) return Fail(sInput, reader.Problem());
                std::uint8_t* dots[kPrnMaxLayers];
                for (std::uint16_t k = 0; k < image.nInks; ++k)
                    dots[k] = layers[k].data() + (piece.nRow - y0) * std::size_t{image.nWidth} +
                              piece.nFirstDot;
                UnpackSamples(piece.pSamples, image.nBits, image.nInks, piece.nDots, valueOf, dots);
            }
            // Inks are dithered side by side, the band's dot count sizing the work; within one
            // ink, rows stay in order because each row's error feeds the next.
            if (!dithers.empty())
                ForRowsInParallel(dithers.size(), nRows * image.nWidth,
                                  [&](std::size_t nBegin, std::size_t nEnd) {
                                      for (std::size_t k = nBegin; k < nEnd; ++k)
                                          for (std::size_t i = 0; i < nRows; ++i)
                                              dithers[k].Next(layers[k].data() + i * image.nWidth);
                                  });
            // Writes the band's nRows rows of every layer into their line slots.
            writer.WriteRows(layers, nRows);
            progress.Update(y0 + nRows, image.nHeight);
        }
        progress.Finish();
        // A return from a failed read inside the loop skips this, leaving the set uncommitted.
        files.Commit();
    } catch (const CFileException& e) {
        // Progress is closed before the error is printed, so the two do not mix on the terminal.
        progress.Finish();
        return Fail(sOutput, "cannot write: " + SystemReason(e));
    }
    return kExitOk;
}

} // namespace

// The command's entry: name, one-line summary, help text, option table, runner, exit-status text
// and what the operand completes to.
const Command kImportCommand{
    "import",
    "turn a separated TIFF (one ink a sample) into a .prn",
    "Usage: tintarium-cli import IN.tif -o OUT.prn [--bits 1|2|4|8] [--dither] [--dpi X[,Y]]\n"
    "                             [--page N]\n"
    "\n"
    "Reads a separated TIFF (CMYK or up to eight inks, as render --separated writes it) and\n"
    "writes its inks as the layers of OUT.prn in the TIFF's sample order, plates as they are: no\n"
    "colour is converted. The resolution comes from the TIFF's resolution tags (dots per\n"
    "centimetre converted, each rounded to a whole number of dots per inch), or from --dpi.\n"
    "Samples at the depth written keep their codes; other samples are taken at full scale\n"
    "(the largest code is full ink) and each dot takes the nearest value the depth holds, or\n"
    "with --dither is diffused as separate --dither does.\n"
    "A TIFF that is not separated, has more than eight inks or an alpha channel, samples that\n"
    "are not unsigned 1, 2, 4 or 8-bit integers, tiles, inks stored as planes of their own, or\n"
    "a compression other than PackBits, LZW or Deflate is refused with what was found; so is a\n"
    "TIFF whose strips cannot hold the dots its header declares. A TIFF of several pages is\n"
    "refused unless --page chooses one.\n"
    "The TIFF is read and OUT.prn written row by row, so an image of any size takes a few MB;\n"
    "an existing OUT.prn is replaced only once the whole file is written.\n"
    "\n",
    kOptions,
    RunImport,
    "Exit status: 0 written; 1 the TIFF was refused or OUT could not be written; 2 usage error.\n",
    ValueCompletion::kTiffFile,
};
