#pragma once
// The rows and the description of a separated TIFF holding a job's layers: one ink a sample in
// the file's layer order, 8 bits a sample with each stored code scaled so that a full dot is 255,
// or the stored codes themselves at 1, 2, 4 or 8 bits.
#include "imageio/TiffRowWriter.h"
#include "inspect/InkOrder.h"
#include "prn/PrnBand.h"
#include "prn/PrnHeader.h"

#include <cstdint>

// The TIFF's layout for the job of `header`; bKeepDepth keeps the stored codes' depth. Layers 0-3
// are named by the inks `inks` gives them (a set of four in the order C, M, Y, K is the CMYK ink
// set), further layers by their index.
TiffRowWriter::Layout SeparatedLayout(const PrnHeader& header, bool bKeepDepth,
                                      const InkOrder& inks = InkOrder());

// Row i of the band as the TIFF's row (every layer decoded): the samples of each dot together,
// packed first sample in the highest bits below 8 bits a sample.
void SeparatedRow(const PrnBand& band, std::size_t i, const PrnHeader& header, bool bKeepDepth,
                  std::uint8_t* pOut);

// The stored code of a dot value the reader decoded at nColorBit bits (255 at 1 bit is 1, 170 at
// 2 bits is 2, 240 at 4 bits is 15).
std::uint8_t CodeOfDot(std::uint8_t nDot, unsigned nColorBit);
