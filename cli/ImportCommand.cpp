// `import`: a separated TIFF (one ink a sample) turned back into a ".prn", plates as they are.
#include "cli/Command.h"
#include "cli/Counted.h"
#include "cli/Diagnostics.h"
#include "cli/Dither.h"
#include "cli/PrnIo.h"
#include "cli/RefusalTexts.h"
#include "platform/AtomicFileSet.h"
#include "platform/FileKind.h"
#include "platform/base/CheckedSize.h"
#include "platform/base/ParallelRows.h"
#include "prn/PrnHeader.h"
#include "prn/PrnHeaderCheck.h"
#include "prn/SlotEncoder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tiffio.h>
#include <vector>

namespace {

const OptionSpec kOptions[] = {
    {"output", 'o', true},
    {"bits", 0, true},
    {"dither", 0, false},
};

// A TIFF opened for reading, closed when it goes.
class TiffFile {
public:
    explicit TiffFile(const std::string& sPath) {
        TIFFSetErrorHandler(nullptr); // the tool says what is wrong in its own words
        TIFFSetWarningHandler(nullptr);
        m_pTiff = TIFFOpen(sPath.c_str(), "r");
    }
    ~TiffFile() {
        if (m_pTiff) TIFFClose(m_pTiff);
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;
    TIFF* Get() const { return m_pTiff; }

private:
    TIFF* m_pTiff = nullptr;
};

struct TiffLayout {
    std::uint32_t nWidth = 0, nHeight = 0;
    std::uint16_t nInks = 0, nBits = 0;
    int nDpiX = 0, nDpiY = 0;
};

// What the command takes: a separated image in strips, 1 to 8 inks of unsigned 1, 2, 4 or 8-bit
// samples stored together. Otherwise what was found, to refuse it with.
std::optional<std::string> Unsupported(TIFF* t, TiffLayout& layout) {
    std::uint16_t nPhotometric = 0, nPlanar = PLANARCONFIG_CONTIG, nFormat = SAMPLEFORMAT_UINT;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &layout.nWidth);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &layout.nHeight);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &layout.nInks);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &layout.nBits);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &nPlanar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &nFormat);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &nPhotometric) ||
        nPhotometric != PHOTOMETRIC_SEPARATED)
        return "not a separated image (photometric interpretation " + std::to_string(nPhotometric) +
               "; a separated one, 5, holds one ink a sample)";
    if (layout.nInks < 1 || layout.nInks > kPrnMaxLayers)
        return Counted(layout.nInks, "ink") + " a dot; a .prn holds 1 to " +
               std::to_string(kPrnMaxLayers);
    if (layout.nBits != 1 && layout.nBits != 2 && layout.nBits != 4 && layout.nBits != 8)
        return std::to_string(layout.nBits) + " bits a sample; 1, 2, 4 or 8 can be imported";
    if (nFormat != SAMPLEFORMAT_UINT)
        return "samples of format " + std::to_string(nFormat) +
               "; unsigned integers can be "
               "imported";
    if (TIFFIsTiled(t)) return "stored in tiles; images stored in strips can be imported";
    if (nPlanar != PLANARCONFIG_CONTIG)
        return "each ink stored as a plane of its own; inks stored together can be imported";
    if (layout.nWidth == 0 || layout.nHeight == 0) return "no dots";
    float fX = 0, fY = 0;
    std::uint16_t nUnit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &nUnit);
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &fX) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &fY)) {
        const double dPerInch = nUnit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        layout.nDpiX = static_cast<int>(std::lround(fX * dPerInch));
        layout.nDpiY = static_cast<int>(std::lround(fY * dPerInch));
    }
    return std::nullopt;
}

// The dot value a layer gets for a sample: a code of the depth written keeps its read-back
// value, so that codes go back unchanged; other samples are taken at full scale (the largest
// code full ink) and brought into the range the depth written reads back (up to 240 at 4 bits)
// before the nearest code or the dither picks the code.
std::uint8_t DotValue(unsigned nSample, unsigned nSampleBits, unsigned nColorBit) {
    const unsigned nMaxCode = (1u << nSampleBits) - 1;
    if (nSampleBits == nColorBit)
        return static_cast<std::uint8_t>(nSample * ReadBackStep(nColorBit));
    const double dFull = nSample / double(nMaxCode); // 0 .. 1
    return static_cast<std::uint8_t>(std::lround(dFull * ReadBackMax(nColorBit)));
}

// Spreads one contiguous TIFF row of kBits samples (the first in the high bits) over the layers'
// rows, each sample through valueOf.
template <unsigned kBits>
void UnpackSamples(const std::uint8_t* pRow, std::uint16_t nInks, std::uint32_t nWidth,
                   const std::uint8_t* valueOf, std::uint8_t* const* pDots) {
    constexpr unsigned kPerByte = 8 / kBits;
    constexpr unsigned kMask = (1u << kBits) - 1;
    unsigned nByte = 0;
    unsigned nLeft = 0;
    for (std::uint32_t x = 0; x < nWidth; ++x)
        for (std::uint16_t k = 0; k < nInks; ++k) {
            if (nLeft == 0) {
                nByte = *pRow++;
                nLeft = kPerByte;
            }
            --nLeft;
            pDots[k][x] = valueOf[(nByte >> (kBits * nLeft)) & kMask];
        }
}

void UnpackSamples(const std::uint8_t* pRow, unsigned nBits, std::uint16_t nInks,
                   std::uint32_t nWidth, const std::uint8_t* valueOf, std::uint8_t* const* pDots) {
    switch (nBits) {
    case 1:
        return UnpackSamples<1>(pRow, nInks, nWidth, valueOf, pDots);
    case 2:
        return UnpackSamples<2>(pRow, nInks, nWidth, valueOf, pDots);
    case 4:
        return UnpackSamples<4>(pRow, nInks, nWidth, valueOf, pDots);
    default:
        return UnpackSamples<8>(pRow, nInks, nWidth, valueOf, pDots);
    }
}

int Fail(const std::string& sPath, const std::string& sText) {
    PrintError("import", sPath + ": " + sText);
    return kExitFailed;
}

// Writes the .prn row by row as the TIFF's strips are read: a band of rows of each layer is
// unpacked, dithered (each layer on its own worker) and packed into line slots, so the memory
// taken is that of a band whatever the size of the image.
class PrnStreamWriter {
public:
    PrnStreamWriter(CFile& file, const PrnHeader& header, std::size_t nBandRows)
        : m_file(file), m_header(header), m_nBandRows(nBandRows),
          m_nLineRowBytes(std::size_t{header.nLineBytes} * header.nColor),
          m_slots(nBandRows * m_nLineRowBytes) {
        m_file.Write(&m_header, sizeof m_header);
    }
    // Packs and writes nRows rows; layers[k] + i * nWidth is row i of layer k (overwritten).
    void WriteRows(std::vector<std::vector<std::uint8_t>>& layers, std::size_t nRows) {
        ForRowsInParallel(nRows, m_nLineRowBytes, [&](std::size_t nBegin, std::size_t nEnd) {
            for (std::size_t i = nBegin; i < nEnd; ++i)
                for (std::size_t k = 0; k < layers.size(); ++k)
                    EncodeRow(layers[k].data() + i * m_header.nWidth, m_header.nWidth,
                              m_header.nColorBit, false,
                              m_slots.data() + i * m_nLineRowBytes + k * m_header.nLineBytes,
                              m_header.nLineBytes);
        });
        m_file.Write(m_slots.data(), static_cast<UINT>(nRows * m_nLineRowBytes));
    }

private:
    CFile& m_file;
    PrnHeader m_header;
    std::size_t m_nBandRows;
    std::size_t m_nLineRowBytes;
    std::vector<std::uint8_t> m_slots;
};

// Decoded dots a band holds, over every layer.
constexpr std::uint64_t kBandBytes = 4u << 20;

int RunImport(const CliArgs& args, Progress& progress) {
    const std::string sInput = args.SingleOperand("IN.tif");
    const std::string sOutput = args.Required("output");
    RequirePrnOutput(sOutput);
    RequireDistinctFiles(sInput, sOutput);
    if (KindOfFile(CString(sInput)) == FileKind::kOther)
        return Fail(sInput, RefusalText::kNotRegularFile);
    TiffFile tiff(sInput);
    if (!tiff.Get()) return Fail(sInput, "not a TIFF that can be read");
    TiffLayout layout;
    if (auto sProblem = Unsupported(tiff.Get(), layout)) return Fail(sInput, *sProblem);
    const unsigned nColorBit = args.Has("bits") ? ParseColorBit(*args.Value("bits")) : layout.nBits;

    PrnHeader header{};
    header.nMagic = kPrnMagic;
    header.nDpiX = layout.nDpiX;
    header.nDpiY = layout.nDpiY;
    header.nWidth = layout.nWidth;
    header.nHeight = layout.nHeight;
    header.nColor = layout.nInks;
    header.nColorBit = nColorBit;
    const std::uint64_t nLineBytes = (std::uint64_t{layout.nWidth} * nColorBit + 31) / 32 * 4;
    const std::optional<std::uint64_t> nRaster =
        CheckedProduct(nLineBytes, layout.nHeight, layout.nInks);
    if (!nRaster || *nRaster > kPrnMaxFileLength - kPrnHeaderSize)
        return Fail(sInput, std::to_string(layout.nWidth) + " x " + std::to_string(layout.nHeight) +
                                " dots of " + Counted(layout.nInks, "ink") + " at " +
                                Counted(nColorBit, "bit") + " a dot are more than a .prn holds");
    header.nLineBytes = static_cast<std::uint32_t>(nLineBytes);

    const std::size_t nBandRows = static_cast<std::size_t>(std::clamp<std::uint64_t>(
        kBandBytes / (std::uint64_t{layout.nWidth} * layout.nInks), 1, layout.nHeight));
    std::vector<std::vector<std::uint8_t>> layers(layout.nInks);
    for (auto& layer : layers)
        layer.resize(nBandRows * layout.nWidth);
    std::vector<std::uint8_t> row(TIFFScanlineSize64(tiff.Get()));
    // The dot value of every code a sample can hold.
    std::uint8_t valueOf[256] = {};
    for (unsigned nCode = 0; nCode < (1u << layout.nBits); ++nCode)
        valueOf[nCode] = DotValue(nCode, layout.nBits, nColorBit);
    std::vector<RowDither> dithers;
    if (args.Has("dither"))
        for (std::uint16_t k = 0; k < layout.nInks; ++k)
            dithers.emplace_back(layout.nWidth, nColorBit);

    AtomicFileSet files; // OUT.prn keeps its old contents unless the whole file is written
    try {
        PrnStreamWriter writer(files.Create(sOutput), header, nBandRows);
        progress.Begin("importing " + sInput);
        for (std::uint32_t y0 = 0; y0 < layout.nHeight;
             y0 += static_cast<std::uint32_t>(nBandRows)) {
            const std::size_t nRows = std::min<std::size_t>(nBandRows, layout.nHeight - y0);
            for (std::size_t i = 0; i < nRows; ++i) {
                const std::uint32_t y = y0 + static_cast<std::uint32_t>(i);
                if (TIFFReadScanline(tiff.Get(), row.data(), y, 0) != 1)
                    return Fail(sInput, "the image data cannot be read (row " + std::to_string(y) +
                                            " of " + std::to_string(layout.nHeight) + ")");
                std::uint8_t* dots[kPrnMaxLayers];
                for (std::uint16_t k = 0; k < layout.nInks; ++k)
                    dots[k] = layers[k].data() + i * layout.nWidth;
                UnpackSamples(row.data(), layout.nBits, layout.nInks, layout.nWidth, valueOf, dots);
            }
            if (!dithers.empty())
                ForRowsInParallel(dithers.size(), nRows * layout.nWidth,
                                  [&](std::size_t nBegin, std::size_t nEnd) {
                                      for (std::size_t k = nBegin; k < nEnd; ++k)
                                          for (std::size_t i = 0; i < nRows; ++i)
                                              dithers[k].Next(layers[k].data() + i * layout.nWidth);
                                  });
            writer.WriteRows(layers, nRows);
            progress.Update(y0 + nRows, layout.nHeight);
        }
        progress.Finish();
        files.Commit();
    } catch (const CFileException& e) {
        progress.Finish();
        return Fail(sOutput, "cannot write: " + SystemReason(e));
    }
    return kExitOk;
}

} // namespace

const Command kImportCommand{
    "import",
    "turn a separated TIFF (one ink a sample) into a .prn",
    "Usage: tintarium-cli import IN.tif -o OUT.prn [--bits 1|2|4|8] [--dither]\n"
    "\n"
    "Reads a separated TIFF (CMYK or up to eight inks, as render --separated writes it) and\n"
    "writes its inks as the layers of OUT.prn in the TIFF's sample order, plates as they are: no\n"
    "colour is converted. The resolution comes from the TIFF's resolution tags.\n"
    "Samples at the depth written keep their codes; other samples are taken at full scale\n"
    "(the largest code is full ink) and each dot takes the nearest value the depth holds, or\n"
    "with --dither is diffused as separate --dither does.\n"
    "A TIFF that is not separated, has more than eight inks, samples that are not unsigned 1, 2,\n"
    "4 or 8-bit integers, tiles, or inks stored as planes of their own is refused with what was\n"
    "found.\n"
    "The TIFF is read and OUT.prn written row by row, so an image of any size takes a few MB;\n"
    "an existing OUT.prn is replaced only once the whole file is written.\n"
    "\n"
    "Options:\n"
    "  -o, --output P   the .prn to write\n"
    "  --bits N         bits per dot: 1, 2, 4 or 8 (default: the TIFF's bits a sample)\n"
    "  --dither         at 1, 2 or 4 bits, diffuse each dot's rounding error to its neighbours\n"
    "  --progress       show progress on standard error even when it is not a terminal\n"
    "  -h, --help       show this help\n"
    "\n"
    "Exit status: 0 written; 1 the TIFF was refused or OUT could not be written; 2 usage error.\n",
    kOptions,
    RunImport,
};
