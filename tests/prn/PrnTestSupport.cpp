/*
 * Builds whole files as bytes from a raw header and a raster, writes and reads them, and checks
 * what the reader and writer leave behind. MakeHeader and StandardLineBytes give the geometry,
 * FileBytes lays the header's raw bytes before the raster, and WriteBytes puts the result on disk
 * where the code under test reads it. SentinelStack and IsUntouchedSentinel work as a pair to show
 * that a refused read left the caller's layers alone.
 */
#include "PrnTestSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

void WriteBytes(const std::string& path, const Bytes& bytes) {
    // Opens with truncation, so a shorter file fully replaces a longer one. A failure to open or
    // to write both end in the exception.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

PrnHeader MakeHeader(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nColor,
                     std::uint32_t nColorBit, std::uint32_t nLineBytes) {
    // Value-initialised, so the reserved fields and any padding are zero, and whole-header memcmp
    // and byte comparisons are repeatable.
    PrnHeader header{};
    header.nMagic = kPrnMagic;
    header.nDpiX = 600;
    header.nDpiY = 300;
    header.nLineBytes = nLineBytes;
    header.nHeight = nHeight;
    header.nWidth = nWidth;
    header.nColor = nColor;
    header.nColorBit = nColorBit;
    return header;
}

std::uint32_t StandardLineBytes(std::uint32_t nWidth, std::uint32_t nColorBit) {
    // Rounds each line up to whole 32-bit words: 17 dots at 1 bit give (17 + 31) / 32 × 4 = 4
    // bytes.
    return (nWidth * nColorBit + 31) / 32 * 4;
}

Bytes FileBytes(const PrnHeader& header, const Bytes& raster) {
    Bytes bytes(sizeof header + raster.size());
    // The header's in-memory bytes become the file's first sizeof header bytes.
    std::memcpy(bytes.data(), &header, sizeof header);
    std::copy(raster.begin(), raster.end(), bytes.begin() + sizeof header);
    return bytes;
}

std::vector<cv::Mat> SentinelStack() {
    return {cv::Mat(3, 5, CV_8UC1, cv::Scalar(7)), cv::Mat(3, 5, CV_8UC1, cv::Scalar(9))};
}

::testing::AssertionResult IsUntouchedSentinel(const std::vector<cv::Mat>& stack,
                                               const std::vector<cv::Mat>& original) {
    // Identity is checked by data pointer, so a stack with equal dots in new buffers still fails.
    // Layer 0 must still be all 7 and layer 1 all 9.
    if (stack.size() != original.size())
        return ::testing::AssertionFailure() << "stack holds " << stack.size() << " layers";
    for (std::size_t k = 0; k < stack.size(); ++k) {
        if (stack[k].data != original[k].data)
            return ::testing::AssertionFailure() << "layer " << k << " was replaced";
        if (cv::countNonZero(stack[k] != (k == 0 ? 7 : 9)) != 0)
            return ::testing::AssertionFailure() << "layer " << k << " was changed";
    }
    return ::testing::AssertionSuccess();
}

bool SameDots(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    // Two empty images of matching size and type count as equal; otherwise the largest difference
    // must be 0.
    return a.empty() || cv::norm(a, b, cv::NORM_INF) == 0;
}

cv::Mat RandomLayer(int nRows, int nCols, unsigned nSeed) {
    cv::Mat layer(nRows, nCols, CV_8UC1);
    cv::RNG random(nSeed);
    // The upper bound 256 is exclusive, so every value from 0 to 255 can occur.
    random.fill(layer, cv::RNG::UNIFORM, 0, 256);
    return layer;
}
