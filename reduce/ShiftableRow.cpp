#include "reduce/ShiftableRow.h"

#include "reduce/RowDifference.h"

#include <algorithm>
#include <cstring>

void ShiftableRow::Prepare(bool bPacked, int nCommonWidth) {
    m_bPacked = bPacked;
    m_nWidth = nCommonWidth;
    if (bPacked) {
        m_nWords = (nCommonWidth + 63) / 64;
        m_words.assign(static_cast<std::size_t>(m_nWords + 2 * kMarginWords), 0);
        m_keys.clear();
    } else {
        m_nWords = 0;
        m_keys.assign(static_cast<std::size_t>(nCommonWidth + 2 * kMarginKeys), 0);
        m_words.clear();
    }
}

void ShiftableRow::SetBlank() {
    std::fill(m_words.begin(), m_words.end(), 0);
    std::fill(m_keys.begin(), m_keys.end(), 0);
}

void ShiftableRow::SetPacked(const std::uint8_t* pBytes, int nDots) {
    nDots = std::min(nDots, m_nWidth);
    const std::size_t nBytes = (static_cast<std::size_t>(nDots) + 7) / 8;
    std::uint64_t* pWords = m_words.data() + kMarginWords;
    const std::size_t nFull = nBytes / 8;
    for (std::size_t i = 0; i < nFull; ++i) {
        std::uint64_t w;
        std::memcpy(&w, pBytes + 8 * i, 8);
        pWords[i] = __builtin_bswap64(w);
    }
    // The last bytes, and blank words up to the common width (the margins stay blank).
    std::fill(pWords + nFull, pWords + m_nWords, 0);
    if (const std::size_t nLeft = nBytes - 8 * nFull) {
        std::uint8_t bytes[8] = {};
        std::memcpy(bytes, pBytes + 8 * nFull, nLeft);
        std::uint64_t w;
        std::memcpy(&w, bytes, 8);
        pWords[nFull] = __builtin_bswap64(w);
    }
    // Padding bits beyond the last dot are not dots.
    if (nDots % 64) pWords[nDots / 64] &= ~std::uint64_t{0} << (64 - nDots % 64);
}

void ShiftableRow::SetValues(const std::uint8_t* pValues, int nDots,
                             const std::uint8_t* pKeyOfValue) {
    nDots = std::min(nDots, m_nWidth);
    if (m_bPacked) {
        // Rows of one bit a dot that came decoded: an inked dot is a set bit.
        SetBlank();
        std::uint64_t* pWords = m_words.data() + kMarginWords;
        for (int x = 0; x < nDots; ++x)
            if (pKeyOfValue[pValues[x]]) pWords[x / 64] |= std::uint64_t{1} << (63 - x % 64);
        return;
    }
    std::uint8_t* pKeys = m_keys.data() + kMarginKeys;
    for (int x = 0; x < nDots; ++x)
        pKeys[x] = pKeyOfValue[pValues[x]];
    std::fill(pKeys + nDots, pKeys + m_nWidth, 0);
}

std::uint64_t ShiftableRow::CountDifferent(const ShiftableRow& a, const ShiftableRow& b, int dx) {
    if (!a.m_bPacked) {
        // Over x in [-kMaxShift, width + kMaxShift): a's blank margin, b's reached at any shift.
        const std::uint8_t* pA = a.m_keys.data() + kMarginKeys - kMaxShift;
        const std::uint8_t* pB = b.m_keys.data() + kMarginKeys - kMaxShift + dx;
        return RowDifference::CountDifferentValues(
            pA, pB, static_cast<std::size_t>(a.m_nWidth) + 2 * kMaxShift);
    }
    // Over words [-1, nWords]: b's word at dot 64w + dx is made of its words j and j + 1.
    const int nJ = dx >= 0 ? 0 : -1;
    const unsigned nShift = static_cast<unsigned>(dx >= 0 ? dx : 64 + dx);
    const std::uint64_t* pA = a.m_words.data() + kMarginWords - 1;
    const std::uint64_t* pB = b.m_words.data() + kMarginWords - 1 + nJ;
    return RowDifference::CountDifferentShiftedWords(
        pA, pB, static_cast<std::size_t>(a.m_nWords) + 2, nShift);
}

void ShiftableRow::AddCountsAtEveryShift(const ShiftableRow& a, const ShiftableRow& b,
                                         std::uint64_t* pCounts) {
    if (!a.m_bPacked) {
        for (int dx = -kMaxShift; dx <= kMaxShift; ++dx)
            pCounts[dx + kMaxShift] += CountDifferent(a, b, dx);
        return;
    }
    // The loop chosen once for the row's 33 shifts: they are short and many.
    const RowDifference::ShiftedWordsCount count = RowDifference::ChosenShiftedWordsCount();
    const std::uint64_t* pA = a.m_words.data() + kMarginWords - 1;
    const std::size_t n = static_cast<std::size_t>(a.m_nWords) + 2;
    for (int dx = -kMaxShift; dx <= kMaxShift; ++dx) {
        const int nJ = dx >= 0 ? 0 : -1;
        const unsigned nShift = static_cast<unsigned>(dx >= 0 ? dx : 64 + dx);
        pCounts[dx + kMaxShift] += count(pA, b.m_words.data() + kMarginWords - 1 + nJ, n, nShift);
    }
}

std::uint8_t ShiftableRow::At(int x) const {
    if (x < -kMaxShift * 2 || x >= m_nWidth + kMaxShift * 2) return 0;
    if (!m_bPacked) return m_keys[static_cast<std::size_t>(x + kMarginKeys)];
    if (x < 0 || x >= m_nWidth) return 0;
    return static_cast<std::uint8_t>((Word(x / 64) >> (63 - x % 64)) & 1u);
}

bool ShiftableRow::SameOver(const ShiftableRow& a, const ShiftableRow& b, int dx, int x0, int x1,
                            int nWidthB) {
    const int nFrom = std::max(x0, -dx);
    const int nTo = std::min(x1, nWidthB - 1 - dx);
    if (nFrom > nTo) return true;
    if (!a.m_bPacked || nFrom < 0 || nTo >= a.m_nWidth) {
        for (int x = nFrom; x <= nTo; ++x)
            if (a.At(x) != b.At(x + dx)) return false;
        return true;
    }
    // A word of dots at a time: b's word at dot 64w + dx from its words j and j + 1.
    const int nJ = dx >= 0 ? 0 : -1;
    const unsigned nShift = static_cast<unsigned>(dx >= 0 ? dx : 64 + dx);
    for (int w = nFrom / 64; w <= nTo / 64; ++w) {
        const int j = w + nJ;
        const std::uint64_t nB =
            nShift == 0 ? b.Word(j) : (b.Word(j) << nShift) | (b.Word(j + 1) >> (64 - nShift));
        std::uint64_t nDiffer = a.Word(w) ^ nB;
        if (w == nFrom / 64) nDiffer &= ~std::uint64_t{0} >> (nFrom % 64);
        if (w == nTo / 64) nDiffer &= ~std::uint64_t{0} << (63 - nTo % 64);
        if (nDiffer) return false;
    }
    return true;
}
