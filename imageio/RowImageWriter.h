#pragma once
// Writes an 8-bit grey or RGB image a row at a time into a file the caller opened, so that an
// image of any size is written in the memory of a row. The formats that can be written this way
// are .pgm, .ppm, .png and .tif; their bytes (.pgm, .ppm) or pixels (.png, .tif) are those of the
// whole-image writers.
#include "platform/CFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RowImageWriter {
public:
    virtual ~RowImageWriter() = default;

    // Whether images of the extension sExt (".png") can be written row by row.
    static bool Streams(const std::string& sExt);
    // A writer of nWidth x nHeight dots of nChannels (1 grey, 3 RGB) in the format of sExt, which
    // Streams; a grey image written as .ppm becomes three equal channels.
    // pSrgbProfile, when given, marks the colours as sRGB: .png by its sRGB chunk, .tif by
    // embedding these profile bytes; .pgm and .ppm carry no mark.
    static std::unique_ptr<RowImageWriter>
    Make(CFile& file, const std::string& sExt, std::uint32_t nWidth, std::uint32_t nHeight,
         int nChannels, const std::vector<std::uint8_t>* pSrgbProfile = nullptr);

    // Writes the next row: nWidth dots of nChannels bytes (R, G, B for colour). Throws
    // CFileException when the file cannot be written.
    virtual void WriteRow(const std::uint8_t* pRow) = 0;
    // Writes the next nRows rows, row i at pFirst + i * nStride: a band as it was decoded. Writers
    // that can hand a whole band to the file in one go do; the rest write it row by row.
    virtual void WriteRows(const std::uint8_t* pFirst, std::size_t nRows, std::size_t nStride);
    // Ends the image once every row is written. Throws CFileException.
    virtual void Finish() = 0;
};
