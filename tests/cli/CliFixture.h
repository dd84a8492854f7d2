#pragma once
// Runs the built tintarium-cli in a scratch folder and makes the small files the tests feed it.
#include "prn/PrnHeader.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

struct CliResult {
    int nStatus = -1; // exit status, or -1 when the program did not exit normally
    std::string sOut;
    std::string sErr;
};

class CliFixture : public ::testing::Test {
protected:
    // Runs the tool with these arguments in the scratch folder.
    CliResult Run(const std::vector<std::string>& args) const;
    // Runs the program at sProgram (a copy of the tool) with these arguments in the scratch folder.
    CliResult RunProgram(const std::string& sProgram, const std::vector<std::string>& args) const;
    // Runs the tool with these arguments in the scratch folder, with the variables of `settings`
    // ("NAME=value") set in its environment beside this process's own.
    CliResult RunWithEnvironment(const std::vector<std::string>& args,
                                 const std::vector<std::string>& settings) const;

    std::string PathOf(const std::string& sName) const { return m_dir.File(sName); }

    // Writes the layers (copied first: the writer converts them in place) as a .prn file.
    std::string WritePrn(const std::string& sName, const std::vector<cv::Mat>& layers,
                         unsigned nColorBit = 8, int nDpiX = 720, int nDpiY = 720) const;
    // Writes the bytes as they stand.
    std::string WriteBytes(const std::string& sName, const std::string& sBytes) const;
    // A header followed by nRasterBytes zero bytes.
    std::string WriteRaw(const std::string& sName, const PrnHeader& header,
                         size_t nRasterBytes) const;

    // Four 8-bit layers of 2 x 4 dots with known coverage (see the source).
    static std::vector<cv::Mat> KnownLayers();

    ScratchDir m_dir{"tintarium-cli"};

private:
    // Runs sProgram with these arguments and the environment envp in the scratch folder.
    CliResult RunChild(const std::string& sProgram, const std::vector<std::string>& args,
                       char* const* envp) const;
};

// A .prn file as the reader gives it back.
struct PrnReadBack {
    bool bOk = false;
    int nColor = 0, nColorBit = 0, nDpiX = 0, nDpiY = 0;
    std::vector<cv::Mat> layers;
};
PrnReadBack ReadPrnBack(const std::string& sPath);

// A header as the writer makes it for these dimensions.
PrnHeader MakeHeader(unsigned nWidth, unsigned nHeight, unsigned nColor, unsigned nColorBit);

inline bool Contains(const std::string& s, const std::string& sPart) {
    return s.find(sPart) != std::string::npos;
}

// Same size, type and every value.
inline bool SameImage(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}
