#pragma once
// Names for what a TIFF's tags hold, so that a refused file is described by what it is ("palette
// colour", "JPEG") rather than by the numbers stored in it.
#include <cstdint>
#include <optional>
#include <string>

// "RGB", "palette colour", "min-is-white grey", ...; "no photometric tag" when the tag is missing
// and "photometric interpretation N" for a value without a name.
std::string PhotometricName(std::optional<std::uint16_t> nPhotometric);

// "LZW", "JPEG", "Deflate", ...; "compression N" for a value without a name.
std::string CompressionName(std::uint16_t nCompression);

// "unsigned integer", "floating-point", ...; "sample format N" for a value without a name.
std::string SampleFormatName(std::uint16_t nFormat);
