#include "bench/inspect/HalftoneJobFile.h"

#include "prn/PrnHeader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

namespace {

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// Dots sharing one tone value along a row.
constexpr std::uint32_t kToneRun = 16;

std::uint32_t LineBytes(const HalftoneJob& job) {
    return static_cast<std::uint32_t>((std::uint64_t{job.nWidth} * job.nBits + 31) / 32 * 4);
}

// The code of a dot of tone t (0..1) at (x, y), dithered to nBits.
unsigned Code(double t, std::uint32_t x, std::uint32_t y, unsigned nBits) {
    const unsigned nMax = (1u << nBits) - 1;
    const double s = t * nMax;
    const unsigned nFloor = static_cast<unsigned>(s);
    const double dThreshold = (kBayer[y & 3][x & 3] + 0.5) / 16;
    return std::min(nMax, nFloor + (s - nFloor > dThreshold ? 1u : 0u));
}

} // namespace

std::uint64_t HalftoneJob::FileBytes() const {
    return kPrnHeaderSize + std::uint64_t{LineBytes(*this)} * nHeight * nLayers;
}

bool WriteHalftoneJob(const HalftoneJob& job, const std::string& sPath) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(sPath.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) return false;
    const std::uint32_t nLineBytes = LineBytes(job);
    PrnHeader h{};
    h.nMagic = kPrnMagic;
    h.nDpiX = h.nDpiY = job.nDpi;
    h.nLineBytes = nLineBytes;
    h.nHeight = job.nHeight;
    h.nWidth = job.nWidth;
    h.nColor = job.nLayers;
    h.nColorBit = job.nBits;
    if (std::fwrite(&h, sizeof h, 1, file.get()) != 1) return false;
    // The tone field is separable, so that a row costs a table look-up per run of dots: per layer
    // two column waves and a row wave.
    const std::uint32_t nRuns = (job.nWidth + kToneRun - 1) / kToneRun;
    std::vector<std::vector<double>> waveA(job.nLayers), waveB(job.nLayers);
    for (std::uint32_t l = 0; l < job.nLayers; ++l)
        for (std::uint32_t r = 0; r < nRuns; ++r) {
            const double fx = static_cast<double>(r) / nRuns;
            waveA[l].push_back(std::sin(fx * 20 + l));
            waveB[l].push_back(std::sin(fx * 7 + l * 0.5));
        }
    // Per depth, row phase and quantised tone, the byte a run of dots makes (every byte of a run
    // is alike as the dither repeats every 4 dots and a byte holds 8 / bits of them: 2 bytes per
    // cycle at 2 bits and up; the two bytes of a cycle alternate).
    constexpr int kLevels = 256;
    const std::uint32_t nPerByte = 8 / job.nBits;
    std::array<std::array<std::array<std::uint8_t, 2>, kLevels>, 4> patterns{};
    if (job.nBits < 8)
        for (std::uint32_t y = 0; y < 4; ++y)
            for (int t = 0; t < kLevels; ++t)
                for (std::uint32_t b = 0; b < 2; ++b) {
                    unsigned nByte = 0;
                    for (std::uint32_t i = 0; i < nPerByte; ++i)
                        nByte =
                            (nByte << job.nBits) | Code(t / 255.0, b * nPerByte + i, y, job.nBits);
                    patterns[y][static_cast<std::size_t>(t)][b] = static_cast<std::uint8_t>(nByte);
                }
    std::vector<std::uint8_t> row(nLineBytes);
    for (std::uint32_t y = 0; y < job.nHeight; ++y) {
        const double fy = static_cast<double>(y) / job.nHeight;
        for (std::uint32_t l = 0; l < job.nLayers; ++l) {
            const double dRow = std::cos(fy * 13 + l * 2);
            std::fill(row.begin(), row.end(), 0);
            const auto tone = [&](std::uint32_t x) {
                const std::uint32_t r = x / kToneRun;
                const double v = 0.5 + 0.25 * waveA[l][r] + 0.25 * dRow * waveB[l][r];
                return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            if (job.nBits == 8) {
                for (std::uint32_t x = 0; x < job.nWidth; ++x)
                    row[x] = static_cast<std::uint8_t>(
                        std::clamp(tone(x) + static_cast<int>(x & 7) - 4, 0, 255));
            } else {
                const std::uint64_t nBytes = (std::uint64_t{job.nWidth} * job.nBits + 7) / 8;
                for (std::uint64_t b = 0; b < nBytes; ++b)
                    row[b] = patterns[y & 3][static_cast<std::size_t>(
                        tone(static_cast<std::uint32_t>(b * nPerByte)))][b & 1];
                // Bits past the last dot stay clear.
                if (const std::uint64_t nTail = std::uint64_t{job.nWidth} * job.nBits % 8)
                    row[nBytes - 1] &= static_cast<std::uint8_t>(0xff00u >> nTail);
            }
            if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) return false;
        }
    }
    return std::fflush(file.get()) == 0;
}

} // namespace bench
