#pragma once
// Reading and writing ".prn" files for the commands, with the reasons for a refusal collected
// from the library's messages and the header check.
#include "cli/Progress.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnHeader.h"

#include <opencv2/core.hpp>
#include <string>
#include <vector>

struct PrnContent {
    int nColor = 0;
    int nColorBit = 0;
    int nDpiX = 0;
    int nDpiY = 0;
    PrnHeader header{};
    std::vector<cv::Mat> layers;
};

struct PrnReadResult {
    bool bOk = false;
    PrnContent content;               // filled when bOk
    std::vector<std::string> reasons; // why the file was refused, when not bOk
};

// Reads the file with CPrnFile::Read. A refusal is explained by the reader's own message, if it
// shows one, followed by what the header check finds. Throws what Read throws.
PrnReadResult ReadPrn(const std::string& sPath, Progress& progress);

// Opens the file for reading band by band (no memory check: the bands are bounded). On refusal
// returns false with the reasons, told as ReadPrn tells them.
bool OpenPrnBands(const std::string& sPath, PrnBandReader& reader,
                  std::vector<std::string>& reasons);
// Why a reader whose Next failed refused the file, told as ReadPrn tells it.
std::vector<std::string> BandRefusalReasons(const std::string& sPath, const PrnBandReader& reader);

// Writes the layers with CPrnFile::Write (which converts them in place to the codes written).
// A refusal, or a file that cannot be written, is printed on standard error with the reason.
bool WritePrn(const std::string& sCommand, const std::string& sPath, std::vector<cv::Mat>& layers,
              unsigned nColorBit, int nDpiX, int nDpiY, Progress& progress);

// Prints each reason as "tintarium-cli <command>: <path>: <reason>".
void PrintReasons(const std::string& sCommand, const std::string& sPath,
                  const std::vector<std::string>& reasons);
