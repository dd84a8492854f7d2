#pragma once
// Classic little-endian TIFF files put together byte by byte, for what libtiff would not write:
// headers that lie about their size, damaged strips, missing or odd tags.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CraftedTiff {
public:
    // Tags of the current directory; a tag set again replaces its values.
    CraftedTiff& Short(std::uint16_t nTag, std::vector<std::uint16_t> values);
    CraftedTiff& Long(std::uint16_t nTag, std::vector<std::uint32_t> values);
    CraftedTiff& Rational(std::uint16_t nTag, std::uint32_t nNumerator, std::uint32_t nDenominator);
    CraftedTiff& Remove(std::uint16_t nTag);
    // The strips of the current directory, placed in the file and named by StripOffsets and
    // StripByteCounts; declaredCounts, when given, are written as the byte counts instead.
    CraftedTiff& Strips(std::vector<std::string> strips,
                        std::optional<std::vector<std::uint32_t>> declaredCounts = std::nullopt);
    // Starts a directory that follows the current one.
    CraftedTiff& NextDirectory();

    std::string Bytes() const;

    // A directory of a separated image of nWidth x nHeight dots, nInks inks of nBits bits,
    // uncompressed, one strip (whose data Strips gives), 300 dots per inch.
    static CraftedTiff Separated(std::uint32_t nWidth, std::uint32_t nHeight, std::uint16_t nInks,
                                 std::uint16_t nBits);

private:
    struct Entry {
        std::uint16_t nType = 0;
        std::uint32_t nCount = 0;
        std::string values; // little-endian
    };
    struct Directory {
        std::map<std::uint16_t, Entry> entries;
        std::vector<std::string> strips;
        std::optional<std::vector<std::uint32_t>> declaredCounts;
    };
    Directory& Current();

    std::vector<Directory> m_directories{1};
};
