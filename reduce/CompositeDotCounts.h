#pragma once
// The dot counts a reduced composite of one bit a dot is made from, down the rows of one run of
// 64-dot words. At one bit a dot a primary's light is one of four values chosen by its own ink's
// bit and the black ink's, so a pixel's light follows from seven counts of its dots: those with
// cyan, magenta, yellow, black, and each primary's ink with black; where a primary's ink, black
// and both darken alike, three tell it: the dots with each primary's ink or black. Each is counted
// 64 dots at once in bit slices (four words of bits hold a count of up to 15 for each of 64 dots).
#include <cstddef>
#include <cstdint>
#include <vector>

class CompositeDotCounts {
public:
    // Rows of the cyan, magenta, yellow and black layers as stored (the first dot in the high
    // bit of the first byte): row i of ink n starts at pInks[n] + i * strides[n] and holds
    // nRowBytes bytes; dots past them have no ink, as when they are decoded.
    struct PackedRows {
        const std::uint8_t* pInks[4] = {};
        std::size_t strides[4] = {};
        std::size_t nRowBytes = 0;
    };
    // Where the counts stand side by side: cyan, magenta, yellow (with black where there are
    // three), then black and each primary's ink with black.
    static constexpr int kBlackLane = 3;
    static constexpr int kWithBlackLane = 4; // + the primary
    // The rows the counters hold before they must be handed on.
    static constexpr std::uint32_t kMostRows = 15;

    // Counts of words nWordBegin .. nWordBegin + nWords - 1 of each row; three where bInkOrBlack.
    CompositeDotCounts(bool bInkOrBlack, std::size_t nWordBegin, std::size_t nWords);
    CompositeDotCounts() = default; // of no words

    int Counts() const { return m_nCounts; }
    std::uint32_t Rows() const { return m_nRows; }
    // Counts rows nBegin .. nBegin + nCount - 1 (at most kMostRows - Rows() of them).
    void AddRows(const PackedRows& rows, std::size_t nBegin, std::size_t nCount);
    // The counts side by side, kFoldLanes a slice: per word as many slices as the rows counted
    // need, which it returns (0 where no row is counted).
    int ToLanes(std::vector<std::uint64_t>& lanes) const;
    // Row i's bits of every count side by side, kFoldLanes words a word of dots.
    void RowLanes(const PackedRows& rows, std::size_t i, std::vector<std::uint64_t>& lanes) const;
    // Forgets the rows counted.
    void Clear();

private:
    bool m_bInkOrBlack = false;
    int m_nCounts = 0;
    std::size_t m_nWordBegin = 0, m_nWords = 0;
    std::uint32_t m_nRows = 0;
    std::vector<std::uint64_t> m_slices; // per count and slice, the words
};
