#pragma once
// Floyd-Steinberg error diffusion of an ink layer to the dot values a file of a given depth
// reads back, as a halftoning RIP would, so that tones survive 1, 2 and 4 bits per dot.
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

// The largest dot value a file of nColorBit bits per dot reads back (255, or 240 at 4 bits),
// and the step between neighbouring values (255, 85, 16 or 1).
int ReadBackStep(unsigned nColorBit);
int ReadBackMax(unsigned nColorBit);

// The largest error (in sixteenths of a dot value) a dot can be left with when read-back values
// are nStep16 apart: at least half a step, and enough that the four shares a dot receives from
// neighbours holding at most this error, rounded as the diffusion rounds them, stay within it.
int DiffusionErrorBound(int nStep16);

// Replaces every dot of the 8-bit single-channel layer by a read-back value of nColorBit bits
// per dot, carrying each dot's error to its unvisited neighbours (serpentine rows). Values above
// the largest read-back value are taken as that value. At 8 bits the layer is left as it is.
void DitherLayer(cv::Mat& layer, unsigned nColorBit);

// DitherLayer on every layer, the layers side by side on all cores, two at a time on each.
void DitherLayers(std::vector<cv::Mat>& layers, unsigned nColorBit);

// The same diffusion a row at a time, for a layer that arrives row by row: each Next dithers the
// next row in place, carrying its error into the row after it. Rows dithered so are those
// DitherLayer makes of the whole layer. Below 1 or at 8 bits a dot rows are left as they are.
//
// A row is done in two passes. The first walks the row dot by dot: the error carried to the next
// dot is looked up from the value wanted, so the chain from one dot to the next is an addition
// and a load. The second spreads each dot's error onto the next row, many dots at a time.
class RowDither {
public:
    RowDither(std::size_t nWidth, unsigned nColorBit);
    void Next(std::uint8_t* pRow);
    // a.Next(pA) and b.Next(pB) at once, the two rows' dots interleaved so that one core works on
    // both chains of errors together.
    static void NextPair(RowDither& a, std::uint8_t* pA, RowDither& b, std::uint8_t* pB);

private:
    // The second pass: the wanted values and the read-back values written give each dot's error,
    // whose shares become the next row's incoming errors.
    void Spread(const std::uint8_t* pRow);
    bool SameKind(const RowDither& other) const;

    std::size_t m_nWidth;
    bool m_bActive;
    int m_nMaxValue = 0;
    int m_nBound = 0; // every wanted value lies in [-m_nBound, 16 * m_nMaxValue + m_nBound]
    // By wanted value (index value + m_nBound): the error share carried to the next dot, and the
    // read-back value written (the nearest, ties to the larger).
    std::vector<std::int16_t> m_carry;
    std::vector<std::uint8_t> m_readBack;
    std::vector<std::int16_t> m_incoming; // the errors this row's dots receive from the row above
    std::vector<std::int16_t> m_wanted;   // the values wanted at this row's dots
    std::vector<std::int16_t> m_errors;   // this row's errors, with a zero guard at each end
    bool m_bForward = true;               // serpentine: the rows alternate direction
};
