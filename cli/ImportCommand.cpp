// `import`: a separated TIFF (one ink a sample) turned back into a ".prn", plates as they are.
#include "cli/Command.h"
#include "cli/Counted.h"
#include "cli/Diagnostics.h"
#include "cli/Dither.h"
#include "cli/PrnIo.h"
#include "cli/RefusalTexts.h"
#include "platform/FileKind.h"
#include "prn/CPrnFile.h"
#include "prn/PrnHeader.h"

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

int Fail(const std::string& sPath, const std::string& sText) {
    PrintError("import", sPath + ": " + sText);
    return kExitFailed;
}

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

    // The plates, one layer an ink, built whole: the .prn writer takes whole layers.
    std::vector<cv::Mat> layers;
    for (std::uint16_t k = 0; k < layout.nInks; ++k)
        layers.emplace_back(static_cast<int>(layout.nHeight), static_cast<int>(layout.nWidth),
                            CV_8UC1);
    std::vector<std::uint8_t> row(TIFFScanlineSize64(tiff.Get()));
    const unsigned nPerByte = 8 / layout.nBits;
    const unsigned nMask = (1u << layout.nBits) - 1;
    progress.Begin("reading " + sInput);
    for (std::uint32_t y = 0; y < layout.nHeight; ++y) {
        if (TIFFReadScanline(tiff.Get(), row.data(), y, 0) != 1)
            return Fail(sInput, "the image data cannot be read (row " + std::to_string(y) + " of " +
                                    std::to_string(layout.nHeight) + ")");
        std::size_t nSample = 0;
        for (std::uint32_t x = 0; x < layout.nWidth; ++x)
            for (std::uint16_t k = 0; k < layout.nInks; ++k, ++nSample) {
                const unsigned nShift = 8 - layout.nBits * (nSample % nPerByte + 1);
                const unsigned nCode = (row[nSample / nPerByte] >> nShift) & nMask;
                layers[k].ptr<std::uint8_t>(static_cast<int>(y))[x] =
                    DotValue(nCode, layout.nBits, nColorBit);
            }
        progress.Update(y + 1, layout.nHeight);
    }
    progress.Finish();
    if (args.Has("dither"))
        for (cv::Mat& layer : layers)
            DitherLayer(layer, nColorBit);
    return WritePrn("import", sOutput, layers, nColorBit, layout.nDpiX, layout.nDpiY, progress)
               ? kExitOk
               : kExitFailed;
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
    "\n"
    "Options:\n"
    "  -o, --output P   the .prn to write\n"
    "  --bits N         bits per dot: 1, 2, 4 or 8 (default: the TIFF's bits a sample)\n"
    "  --dither         at 1, 2 or 4 bits, diffuse each dot's rounding error to its neighbours\n"
    "  -h, --help       show this help\n"
    "\n"
    "Exit status: 0 written; 1 the TIFF was refused or OUT could not be written; 2 usage error.\n",
    kOptions,
    RunImport,
};
