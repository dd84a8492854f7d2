#pragma once
// Unpacks one line slot of the raster into a row of 8-bit dot values.
#include <cstddef>
#include <cstdint>

// Decodes the codes in the nSlotBytes bytes at pSlot into the nWidth dot values at pRow, first
// dot in the highest bits of each byte. Dots the slot does not reach, and every dot at a depth
// other than 1, 2, 4 or 8 bits, become 0. Reads no byte beyond the slot or the row's data part.
void DecodeSlot(const std::uint8_t* pSlot, std::size_t nSlotBytes, unsigned nColorBit,
                std::uint8_t* pRow, std::size_t nWidth);
