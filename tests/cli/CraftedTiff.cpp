/*
 * Builds classic little-endian TIFF files from a list of directories, each held as a map from tag
 * to typed little-endian values, plus its strips. The tag setters, Remove and Strips each edit
 * only the last directory and return the builder for chaining. NextDirectory appends a fresh
 * directory, and nothing is laid out until Bytes. Bytes lays out each directory's strips, then its
 * values too long for an entry, then the directory itself, all on even offsets. It patches the
 * previous four-byte link to point at each directory. Bytes works on copies, so the strip tags it
 * adds never stay in the builder and repeated calls give the same bytes.
 */
#include "CraftedTiff.h"

#include <tiff.h>

namespace {

// Appends the low nBytes of n, least significant first: 42 with two bytes gives 0x2A then 0x00.
void PutLittle(std::string& s, std::uint64_t n, int nBytes) {
    for (int i = 0; i < nBytes; ++i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// Overwrites bytes already in s, so nAt + nBytes must lie within its size; it is used to fill in a
// link reserved earlier.
void PutLittleAt(std::string& s, std::size_t nAt, std::uint64_t n, int nBytes) {
    for (int i = 0; i < nBytes; ++i)
        s[nAt + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

// Offsets are kept even, as readers expect words to start on word boundaries.
void PadToWord(std::string& s) {
    if (s.size() % 2) s += '\0';
}

} // namespace

// m_directories starts with one directory and only grows, so back() always has an element.
CraftedTiff::Directory& CraftedTiff::Current() {
    return m_directories.back();
}

CraftedTiff& CraftedTiff::Short(std::uint16_t nTag, std::vector<std::uint16_t> values) {
    // nCount is the number of values, not of bytes: three shorts give a count of 3 and six bytes.
    Entry e{TIFF_SHORT, static_cast<std::uint32_t>(values.size()), {}};
    for (std::uint16_t v : values)
        PutLittle(e.values, v, 2);
    Current().entries[nTag] = e;
    return *this;
}

CraftedTiff& CraftedTiff::Long(std::uint16_t nTag, std::vector<std::uint32_t> values) {
    Entry e{TIFF_LONG, static_cast<std::uint32_t>(values.size()), {}};
    for (std::uint32_t v : values)
        PutLittle(e.values, v, 4);
    Current().entries[nTag] = e;
    return *this;
}

CraftedTiff& CraftedTiff::Rational(std::uint16_t nTag, std::uint32_t nNumerator,
                                   std::uint32_t nDenominator) {
    // One rational is two LONGs, eight bytes, so it is always stored out of line by Bytes.
    Entry e{TIFF_RATIONAL, 1, {}};
    PutLittle(e.values, nNumerator, 4);
    PutLittle(e.values, nDenominator, 4);
    Current().entries[nTag] = e;
    return *this;
}

CraftedTiff& CraftedTiff::Remove(std::uint16_t nTag) {
    Current().entries.erase(nTag);
    return *this;
}

CraftedTiff& CraftedTiff::Strips(std::vector<std::string> strips,
                                 std::optional<std::vector<std::uint32_t>> declaredCounts) {
    // Offsets are left to Bytes. Giving declaredCounts lets the byte counts disagree with the real
    // strip lengths.
    Current().strips = std::move(strips);
    Current().declaredCounts = std::move(declaredCounts);
    return *this;
}

CraftedTiff& CraftedTiff::NextDirectory() {
    m_directories.emplace_back();
    return *this;
}

std::string CraftedTiff::Bytes() const {
    // "II" marks little-endian, 42 marks classic TIFF. The four zero bytes after them are the
    // first directory's offset, patched once that is known.
    std::string out = "II";
    PutLittle(out, 42, 2);
    std::size_t nLinkAt = out.size(); // where the offset of the next directory goes
    PutLittle(out, 0, 4);
    // Taken by value so the strip tags added below go into a copy, not into the builder.
    for (Directory d : m_directories) {
        std::vector<std::uint32_t> offsets, counts;
        for (const std::string& strip : d.strips) {
            PadToWord(out);
            offsets.push_back(static_cast<std::uint32_t>(out.size()));
            counts.push_back(static_cast<std::uint32_t>(strip.size()));
            out += strip;
        }
        if (!d.strips.empty()) {
            Entry e{TIFF_LONG, static_cast<std::uint32_t>(offsets.size()), {}};
            for (std::uint32_t n : offsets)
                PutLittle(e.values, n, 4);
            d.entries[TIFFTAG_STRIPOFFSETS] = e;
            e.values.clear();
            // The declared list may differ in length from the strips, so the count follows
            // whichever list is written.
            for (std::uint32_t n : d.declaredCounts.value_or(counts))
                PutLittle(e.values, n, 4);
            e.nCount = static_cast<std::uint32_t>(d.declaredCounts.value_or(counts).size());
            d.entries[TIFFTAG_STRIPBYTECOUNTS] = e;
        }
        // Values longer than four bytes go before the directory.
        std::map<std::uint16_t, std::uint32_t> valuesAt;
        for (const auto& [nTag, e] : d.entries)
            if (e.values.size() > 4) {
                PadToWord(out);
                valuesAt[nTag] = static_cast<std::uint32_t>(out.size());
                out += e.values;
            }
        PadToWord(out);
        // Points the previous link, the header's for the first directory, at this directory's
        // start.
        PutLittleAt(out, nLinkAt, out.size(), 4);
        PutLittle(out, d.entries.size(), 2);
        // std::map walks tags in ascending order, the order TIFF requires for a directory's
        // entries.
        for (const auto& [nTag, e] : d.entries) {
            PutLittle(out, nTag, 2);
            PutLittle(out, e.nType, 2);
            PutLittle(out, e.nCount, 4);
            if (e.values.size() > 4) {
                PutLittle(out, valuesAt[nTag], 4);
            } else {
                std::string inline4 = e.values;
                // Short values are padded with zeros to the entry's four bytes: one SHORT is its
                // two bytes plus two zeros.
                inline4.resize(4, '\0');
                out += inline4;
            }
        }
        // This directory's next-directory link. It stays 0, ending the chain, unless a later
        // directory patches it.
        nLinkAt = out.size();
        PutLittle(out, 0, 4);
    }
    return out;
}

// Bits per sample is repeated once per ink. Rows per strip equals the height, so the image is one
// strip.
CraftedTiff CraftedTiff::Separated(std::uint32_t nWidth, std::uint32_t nHeight, std::uint16_t nInks,
                                   std::uint16_t nBits) {
    CraftedTiff tiff;
    tiff.Long(TIFFTAG_IMAGEWIDTH, {nWidth})
        .Long(TIFFTAG_IMAGELENGTH, {nHeight})
        .Short(TIFFTAG_BITSPERSAMPLE, std::vector<std::uint16_t>(nInks, nBits))
        .Short(TIFFTAG_COMPRESSION, {COMPRESSION_NONE})
        .Short(TIFFTAG_PHOTOMETRIC, {PHOTOMETRIC_SEPARATED})
        .Short(TIFFTAG_SAMPLESPERPIXEL, {nInks})
        .Long(TIFFTAG_ROWSPERSTRIP, {nHeight})
        .Rational(TIFFTAG_XRESOLUTION, 300, 1)
        .Rational(TIFFTAG_YRESOLUTION, 300, 1)
        .Short(TIFFTAG_RESOLUTIONUNIT, {RESUNIT_INCH});
    return tiff;
}
