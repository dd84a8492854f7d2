#pragma once
// Converts one layer row to the values the writer stores and packs them into a line slot.
#include <cstddef>
#include <cstdint>

// Replaces each of the nWidth dot values at pRow by what the writer stores for it (its code, or
// 255 - v with bInvert; DotCodes::StoredValue) and packs the low nColorBit bits of each into the
// slot at pSlot, first dot in the highest bits, filling all nLineBytes bytes: the data bytes,
// then zeros (the unused low bits of the last data byte and the padding). nColorBit is 1, 2, 4
// or 8 and nLineBytes is at least ceil(nWidth * nColorBit / 8).
void EncodeRow(std::uint8_t* pRow, std::size_t nWidth, unsigned nColorBit, bool bInvert,
               std::uint8_t* pSlot, std::size_t nLineBytes);
