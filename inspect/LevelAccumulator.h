#pragma once
// Turns rows of dots, fed top to bottom, into the reduced levels 1..n of the overview: each level
// keeps exact 64-bit sums per texel for the rows of its current band and stores the rounded mean
// when the band is complete, passing the exact sums on to the next level.
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

class LevelAccumulator {
public:
    // Levels nFirstKept..nLevels are stored (as CV_8UC(nChannels)); the ones above only summed.
    LevelAccumulator(int nWidth, int nHeight, int nChannels, int nLevels, int nFirstKept);

    // Adds the next row: nWidth x nChannels interleaved values.
    void AddRow(const std::uint8_t* pRow);
    // Adds, instead of rows of dots, the next whole texel row of level k (1..nLevels, the same k
    // every call): per texel, nChannels exact sums of the dot values it covers.
    void AddTexelRow(int k, const std::uint64_t* pSums);

    // The stored levels, nFirstKept first; valid once every row has been added.
    std::vector<cv::Mat> Take() { return std::move(m_kept); }

private:
    // Stores level k's texel row nRow from its sums and passes them on, then clears them.
    void Flush(int k, int nRow);
    // The same from sums held elsewhere, left as they are.
    void Flush(int k, int nRow, const std::uint64_t* pSums);

    int m_nWidth, m_nHeight, m_nChannels, m_nLevels, m_nFirstKept;
    int m_nNextRow = 0;
    std::vector<std::vector<std::uint64_t>> m_sums; // index k - 1
    std::vector<cv::Mat> m_kept;
};
