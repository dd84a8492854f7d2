// Every file in the malformed folder is refused as its README line says, changing nothing, by the
// whole-image reader and by the band reader alike.
#include "PrnTestSupport.h"

#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kFolder = TINTARIUM_MALFORMED_DIR;

// README lines "- `name.prn` (kMessageName): what is wrong", mapped name -> expected text
// (empty for a file refused without a message).
std::map<std::string, std::string> ExpectedRefusals() {
    const std::map<std::string, std::string> texts = {
        {"kFileTooShort", PrnMessage::kFileTooShort},
        {"kFileTooLarge", PrnMessage::kFileTooLarge},
        {"kLayersTooLarge", PrnMessage::kLayersTooLarge},
        {"kHeaderImplausible", PrnMessage::kHeaderImplausible},
        {"silent", ""}};
    std::map<std::string, std::string> expected;
    std::ifstream readme(kFolder / "README.md");
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("- `", 0) != 0) continue;
        const std::size_t nNameEnd = line.find("` (", 3);
        const std::size_t nKindEnd = line.find("):", nNameEnd);
        if (nNameEnd == std::string::npos || nKindEnd == std::string::npos) continue;
        const std::string kind = line.substr(nNameEnd + 3, nKindEnd - nNameEnd - 3);
        EXPECT_TRUE(texts.count(kind)) << "unknown refusal in README: " << line;
        if (texts.count(kind)) expected[line.substr(3, nNameEnd - 3)] = texts.at(kind);
    }
    return expected;
}

// The corpus's files, each a row of the tests below.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder))
        if (entry.path().extension() == ".prn") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MalformedFile : public testing::TestWithParam<std::string> {};

TEST_P(MalformedFile, IsRefusedWithItsMessageAndTheStackKept) {
    const std::string& name = GetParam();
    const std::map<std::string, std::string> expected = ExpectedRefusals();
    ASSERT_TRUE(expected.count(name)) << "no README line for " << name;
    const std::string& text = expected.at(name);
    const CString sPath((kFolder / name).string());

    MessageRecorder messages;
    CPrnFile file;
    const std::vector<cv::Mat> sentinel = SentinelStack();
    std::vector<cv::Mat> layers = sentinel;
    int nColor = -1, nColorBit = -1, nDpiX = -1, nDpiY = -1;
    EXPECT_FALSE(file.Read(sPath, nColor, nColorBit, nDpiX, nDpiY, layers));
    EXPECT_EQ(messages.Texts(),
              text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text});
    EXPECT_TRUE(IsUntouchedSentinel(layers, sentinel));
    EXPECT_EQ(nColor + nColorBit + nDpiX + nDpiY, -4);
}

// The band reader refuses it with the same text, and hands out no band.
TEST_P(MalformedFile, IsRefusedByTheBandReaderAlike) {
    const std::string& name = GetParam();
    const std::map<std::string, std::string> expected = ExpectedRefusals();
    ASSERT_TRUE(expected.count(name)) << "no README line for " << name;

    PrnBandReader reader;
    PrnBand band;
    int nBands = 0;
    if (reader.Open(CString((kFolder / name).string())))
        while (reader.Next(band))
            ++nBands;
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(nBands, 0);
    EXPECT_EQ(std::string(reader.GetRefusal() ? reader.GetRefusal() : ""), expected.at(name));
}

// Each row is named after its file, with the characters a test name cannot hold made '_'.
INSTANTIATE_TEST_SUITE_P(Corpus, MalformedFile, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string sName = info.param.substr(0, info.param.rfind('.'));
                             for (char& c : sName)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return sName;
                         });

// Every README line names a file of the corpus.
TEST(MalformedFiles, EveryReadmeLineHasItsFile) {
    const std::vector<std::string> files = CorpusFiles();
    for (const auto& [name, text] : ExpectedRefusals())
        EXPECT_TRUE(std::binary_search(files.begin(), files.end(), name))
            << "README line without a file: " << name;
}

} // namespace
