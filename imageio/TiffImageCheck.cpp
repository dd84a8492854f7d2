/*
 * SeparatedImageProblem reads the current directory's tags into a TiffImage and returns the first
 * reason, in a fixed order, that the image cannot be imported. StripDataProblem then takes that
 * TiffImage and compares the bytes each strip must decode to with the most its stored bytes can
 * yield. Each returns the text to refuse the file with, or nothing when the file passes.
 * StripDataProblem relies on the nonzero height and rows per strip that the first check ensures.
 * Sizes saturate at UINT64_MAX rather than wrap, and a saturated size is worded as more than 2^64
 * bytes.
 */
#include "imageio/TiffImageCheck.h"

#include "imageio/TiffDataBound.h"
#include "imageio/TiffNames.h"
#include "platform/Counted.h"
#include "platform/base/CheckedSize.h"
#include "prn/PrnHeader.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

// Once a sum overflows it stays at kSaturated, so it still compares larger than any real size.
std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    return CheckedAdd(a, b).value_or(kSaturated);
}

// An alpha sample among the extra samples (the last samples of each dot), named with its place.
std::optional<std::string> AlphaProblem(TIFF* t, std::uint16_t nSamples) {
    std::uint16_t nExtra = 0;
    const std::uint16_t* pKinds = nullptr;
    if (!TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &nExtra, &pKinds) || !pKinds) return std::nullopt;
    for (std::uint16_t i = 0; i < nExtra && i < nSamples; ++i) {
        // Only the two alpha kinds refuse the file; extra samples of unspecified kind pass and
        // become inks.
        if (pKinds[i] != EXTRASAMPLE_ASSOCALPHA && pKinds[i] != EXTRASAMPLE_UNASSALPHA) continue;
        // The extra samples are the last nExtra of a dot, so with 5 samples and 1 extra sample,
        // the alpha is sample 5, counted from 1.
        const unsigned nSample = nSamples - nExtra + i + 1u;
        return "sample " + std::to_string(nSample) + " of " + std::to_string(nSamples) +
               " a dot is " +
               (pKinds[i] == EXTRASAMPLE_ASSOCALPHA ? "associated" : "unassociated") +
               " alpha; a .prn holds inks only, so an image with an alpha channel cannot be "
               "imported";
    }
    return std::nullopt;
}

TiffResolution ResolutionOf(TIFF* t) {
    TiffResolution r;
    float f = 0;
    // A missing resolution tag leaves the TiffResolution default; the unit falls back to libtiff's
    // default.
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &f)) r.x = f;
    if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &f)) r.y = f;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &r.nUnit);
    return r;
}

std::string Bytes(std::uint64_t n) {
    return n == kSaturated ? "more than 2^64 bytes" : Counted(n, "byte");
}

} // namespace

std::optional<std::string> SeparatedImageProblem(TIFF* t, TiffImage& image) {
    std::uint16_t nPhotometric = 0, nPlanar = PLANARCONFIG_CONTIG, nFormat = SAMPLEFORMAT_UINT;
    std::uint16_t nSamples = 0;
    // The photometric tag is read without a default, so its absence is reported as missing rather
    // than guessed.
    const bool bPhotometric = TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &nPhotometric) != 0;
    // A missing width or height leaves the caller's value, which is zero in a default TiffImage,
    // and the "no dots" check below refuses that.
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &image.nWidth);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &image.nHeight);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &nSamples);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &image.nBits);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &nPlanar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &nFormat);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &image.nCompression);
    // The checks run from the most basic mismatch down: an image that is not separated is refused
    // for that before its samples or depth are looked at.
    if (!bPhotometric || nPhotometric != PHOTOMETRIC_SEPARATED)
        return "not a separated image (found: " +
               PhotometricName(bPhotometric ? std::optional(nPhotometric) : std::nullopt) +
               "; a separated image holds one ink a sample)";
    // Alpha is checked before the sample count, so 5 samples with an alpha channel are refused for
    // the alpha, not counted as five inks.
    if (auto sAlpha = AlphaProblem(t, nSamples)) return sAlpha;
    image.nInks = nSamples;
    if (image.nInks < 1 || image.nInks > kPrnMaxLayers)
        return Counted(image.nInks, "ink") + " a dot; a .prn holds 1 to " +
               std::to_string(kPrnMaxLayers);
    if (image.nBits != 1 && image.nBits != 2 && image.nBits != 4 && image.nBits != 8)
        return std::to_string(image.nBits) + " bits a sample; 1, 2, 4 or 8 can be imported";
    if (nFormat != SAMPLEFORMAT_UINT)
        return SampleFormatName(nFormat) + " samples; unsigned integers can be imported";
    if (TIFFIsTiled(t)) return "stored in tiles; images stored in strips can be imported";
    if (nPlanar != PLANARCONFIG_CONTIG)
        return "each ink stored as a plane of its own; inks stored together can be imported";
    // A zero height would leave StripDataProblem expecting no strips and checking nothing.
    if (image.nWidth == 0 || image.nHeight == 0) return "no dots";
    // Refusing unbounded compressions here means MostDecodedBytes always has a value in
    // StripDataProblem.
    if (!IsBoundedCompression(image.nCompression))
        return "compressed with " + CompressionName(image.nCompression) +
               "; uncompressed, PackBits, LZW and Deflate data can be imported";
    // A compression with a known bound may still be left out of the libtiff build this runs with.
    if (!TIFFIsCODECConfigured(image.nCompression))
        return "compressed with " + CompressionName(image.nCompression) +
               ", which this system's TIFF library cannot decode";
    std::uint32_t nRowsPerStrip = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &nRowsPerStrip);
    if (nRowsPerStrip == 0) return "strips of no rows";
    // A RowsPerStrip larger than the image, such as 4294967295 for a single strip, becomes
    // nHeight, so strip sizes count only rows that exist.
    image.nRowsPerStrip = std::min(nRowsPerStrip, image.nHeight);
    image.resolution = ResolutionOf(t);
    return std::nullopt;
}

std::optional<std::string> StripDataProblem(TIFF* t, const TiffImage& image,
                                            std::uint64_t nFileLength) {
    // A row size of zero means libtiff could not compute it; without this check every strip would
    // seem to need no bytes.
    const std::uint64_t nRowBytes = TIFFScanlineSize64(t);
    if (nRowBytes == 0) return "rows longer than the TIFF library can hold";
    const std::uint64_t nRowsPerStrip = image.nRowsPerStrip;
    // Ceiling division: 1000 rows at 64 a strip need 16 strips. Strips beyond that count are never
    // examined.
    const std::uint64_t nStripsNeeded = (image.nHeight + nRowsPerStrip - 1) / nRowsPerStrip;
    const std::uint64_t nStrips = TIFFNumberOfStrips(t);
    if (nStrips < nStripsNeeded)
        return Counted(nStrips, "strip") + " for " + Counted(image.nHeight, "row") + " of " +
               std::to_string(nRowsPerStrip) + " a strip, which take " +
               std::to_string(nStripsNeeded);
    const std::string sCompression = image.nCompression == COMPRESSION_NONE
                                         ? "uncompressed"
                                         : CompressionName(image.nCompression);
    std::uint64_t nDeclared = 0, nStoredTotal = 0, nCarried = 0;
    std::optional<std::string> shortStrip;
    for (std::uint64_t s = 0; s < nStripsNeeded; ++s) {
        // The last strip may be short: with 1000 rows at 64 a strip, strip index 15 holds min(64,
        // 1000 - 960) = 40 rows.
        const std::uint64_t nRows = std::min(nRowsPerStrip, image.nHeight - s * nRowsPerStrip);
        const std::uint64_t nNeeded = CheckedMul(nRows, nRowBytes).value_or(kSaturated);
        int nError = 0;
        const std::uint64_t nOffset =
            TIFFGetStrileOffsetWithErr(t, static_cast<std::uint32_t>(s), &nError);
        const std::uint64_t nCount =
            TIFFGetStrileByteCountWithErr(t, static_cast<std::uint32_t>(s), &nError);
        // Both reads set the same nError, so a failure in either one is caught here.
        if (nError) return "the place of strip " + std::to_string(s + 1) + " cannot be read";
        // Only the bytes the file holds can carry data.
        const std::uint64_t nStored =
            nOffset >= nFileLength ? 0 : std::min(nCount, nFileLength - nOffset);
        // In a 1000-byte file, a strip at offset 900 that claims 500 bytes counts 100.
        // Dereferencing is sound because the compression passed IsBoundedCompression.
        const std::uint64_t nMost = *MostDecodedBytes(image.nCompression, nStored);
        nDeclared = Add(nDeclared, nNeeded);
        nStoredTotal = Add(nStoredTotal, nStored);
        nCarried = Add(nCarried, nMost);
        // Only the first short strip is kept, while the totals run over every strip, so a
        // shortfall of the whole image can be reported instead.
        if (nMost < nNeeded && !shortStrip)
            shortStrip = "strip " + std::to_string(s + 1) + " of " + std::to_string(nStripsNeeded) +
                         " must hold " + Bytes(nNeeded) + " of samples for its " +
                         Counted(nRows, "row") + ", but its data (" + Bytes(nStored) + ", " +
                         sCompression + ") can hold at most " + Bytes(nMost);
    }
    // The whole-image shortfall takes precedence, naming the declared and the carried totals;
    // otherwise the first short strip, or nothing, is returned.
    if (nCarried < nDeclared)
        return "the header declares " + std::to_string(image.nWidth) + " x " +
               std::to_string(image.nHeight) + " dots of " + Counted(image.nInks, "ink") + " at " +
               Counted(image.nBits, "bit") + ", " + Bytes(nDeclared) +
               " of samples, but the file's image data (" + Bytes(nStoredTotal) + ", " +
               sCompression + ") can hold at most " + Bytes(nCarried);
    return shortStrip;
}
