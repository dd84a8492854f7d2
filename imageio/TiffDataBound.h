#pragma once
// The most image data a TIFF strip's stored bytes can decode to, for the compressions `import`
// reads, so that a header declaring more dots than its file can carry is refused before anything
// is allocated for them.
#include <cstdint>
#include <optional>

// Whether `import` reads data stored with nCompression: none, PackBits, LZW or Deflate, the
// compressions whose largest expansion is known.
bool IsBoundedCompression(std::uint16_t nCompression);

// The most bytes a decoder can make of nStored stored bytes with nCompression, saturating at
// UINT64_MAX; nothing for a compression IsBoundedCompression refuses. The bounds hold for any
// stored bytes, valid or not:
//  - none: the bytes themselves;
//  - PackBits: a run takes two bytes (its header and the byte to repeat) and makes at most 128
//    bytes, a literal byte makes one: at most 64 bytes a stored byte;
//  - LZW: a code takes at least 9 bits and stands for one string of the code table, which grows
//    by one byte at most with each entry; the table has 4096 entries, which decoders extend to
//    5120 for old writers that widen their codes late, so a code makes at most 5120 bytes: at
//    most 5120 x 8 / 9 < 4552 bytes a stored byte;
//  - Deflate: a literal takes at least one bit; a match makes at most 258 bytes and takes at
//    least two bits (a length code and a distance code of one bit each): at most 1032 bytes a
//    stored byte.
std::optional<std::uint64_t> MostDecodedBytes(std::uint16_t nCompression, std::uint64_t nStored);
