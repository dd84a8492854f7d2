/*
 * Turns TIFF tag values into readable names for refusal texts, with one switch for each tag. Each
 * switch falls back to the tag's name and the bare number, so every value gives some text.
 */
#include "imageio/TiffNames.h"

#include <tiff.h>

std::string PhotometricName(std::optional<std::uint16_t> nPhotometric) {
    // A missing tag is passed as nothing rather than a number, so it is told apart from any stored
    // value.
    if (!nPhotometric) return "no photometric tag";
    switch (*nPhotometric) {
    case PHOTOMETRIC_MINISWHITE:
        return "min-is-white grey";
    case PHOTOMETRIC_MINISBLACK:
        return "min-is-black grey";
    case PHOTOMETRIC_RGB:
        return "RGB";
    case PHOTOMETRIC_PALETTE:
        return "palette colour";
    case PHOTOMETRIC_MASK:
        return "transparency mask";
    case PHOTOMETRIC_SEPARATED:
        return "separated";
    case PHOTOMETRIC_YCBCR:
        return "YCbCr";
    case PHOTOMETRIC_CIELAB:
        return "CIE L*a*b*";
    case PHOTOMETRIC_ICCLAB:
        return "ICC L*a*b*";
    case PHOTOMETRIC_ITULAB:
        return "ITU L*a*b*";
    case PHOTOMETRIC_CFA:
        return "colour filter array";
    case PHOTOMETRIC_LOGL:
        return "LogL";
    case PHOTOMETRIC_LOGLUV:
        return "LogLuv";
    default:
        // A value with no name shows as its number, e.g. 99 gives "photometric interpretation 99".
        return "photometric interpretation " + std::to_string(*nPhotometric);
    }
}

std::string CompressionName(std::uint16_t nCompression) {
    switch (nCompression) {
    case COMPRESSION_NONE:
        return "no compression";
    case COMPRESSION_CCITTRLE:
    // The plain and word-aligned CCITT run-length codes share one name.
    case COMPRESSION_CCITTRLEW:
        return "CCITT modified Huffman";
    case COMPRESSION_CCITTFAX3:
        return "CCITT Group 3 fax";
    case COMPRESSION_CCITTFAX4:
        return "CCITT Group 4 fax";
    case COMPRESSION_LZW:
        return "LZW";
    case COMPRESSION_OJPEG:
        return "old-style JPEG";
    case COMPRESSION_JPEG:
        return "JPEG";
    case COMPRESSION_ADOBE_DEFLATE:
    // Both Deflate codes share one name, as TiffDataBound treats them alike.
    case COMPRESSION_DEFLATE:
        return "Deflate";
    case COMPRESSION_PACKBITS:
        return "PackBits";
    case COMPRESSION_JBIG:
        return "JBIG";
    case COMPRESSION_LZMA:
        return "LZMA";
    case COMPRESSION_ZSTD:
        return "Zstandard";
    case COMPRESSION_WEBP:
        return "WebP";
    case COMPRESSION_LERC:
        return "LERC";
    default:
        // 50000, for example, gives "compression 50000".
        return "compression " + std::to_string(nCompression);
    }
}

std::string SampleFormatName(std::uint16_t nFormat) {
    switch (nFormat) {
    case SAMPLEFORMAT_UINT:
        return "unsigned integer";
    case SAMPLEFORMAT_INT:
        return "signed integer";
    case SAMPLEFORMAT_IEEEFP:
        return "floating-point";
    case SAMPLEFORMAT_VOID:
        return "untyped";
    case SAMPLEFORMAT_COMPLEXINT:
        return "complex integer";
    case SAMPLEFORMAT_COMPLEXIEEEFP:
        return "complex floating-point";
    default:
        // A value with no name shows as its number after "sample format".
        return "sample format " + std::to_string(nFormat);
    }
}
