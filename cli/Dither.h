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

// Replaces every dot of the 8-bit single-channel layer by a read-back value of nColorBit bits
// per dot, carrying each dot's error to its unvisited neighbours (serpentine rows). Values above
// the largest read-back value are taken as that value. At 8 bits the layer is left as it is.
void DitherLayer(cv::Mat& layer, unsigned nColorBit);

// DitherLayer on every layer, the layers side by side on all cores, two at a time on each.
void DitherLayers(std::vector<cv::Mat>& layers, unsigned nColorBit);

// The same diffusion a row at a time, for a layer that arrives row by row: each Next dithers the
// next row in place, carrying its error into the row after it. Rows dithered so are those
// DitherLayer makes of the whole layer. Below 1 or at 8 bits a dot rows are left as they are.
class RowDither {
public:
    RowDither(std::size_t nWidth, unsigned nColorBit);
    void Next(std::uint8_t* pRow);
    // a.Next(pA) and b.Next(pB) at once, the two rows' dots interleaved so that one core works on
    // both chains of errors together.
    static void NextPair(RowDither& a, std::uint8_t* pA, RowDither& b, std::uint8_t* pB);

private:
    // run(nearest) with the fastest way to the nearest read-back value (in sixteenths) of this
    // depth.
    template <class Run> void WithNearest(Run&& run) const;

    std::size_t m_nWidth;
    bool m_bActive;
    int m_nMaxValue = 0;
    int m_nMax16 = 0;
    bool m_bOneBit = false;     // only 0 and the largest value are read back
    std::vector<int> m_nearest; // the read-back value nearest each wanted value, in sixteenths
    // Error rows with one guard entry at each end, so the neighbours of the edge dots need no test.
    std::vector<int> m_errThis;
    std::vector<int> m_errNext;
    bool m_bForward = true; // serpentine: the rows alternate direction
};
