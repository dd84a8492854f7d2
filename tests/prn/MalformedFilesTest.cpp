// Every file in the malformed folder is refused as its README line says, changing nothing, by the
// whole-image reader and by the band reader alike.
#include "PrnTestSupport.h"

#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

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

TEST(MalformedFiles, EachIsRefusedWithItsMessageAndTheStackKept) {
    const std::map<std::string, std::string> expected = ExpectedRefusals();
    int nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        if (entry.path().extension() != ".prn") continue;
        ++nFiles;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(expected.count(name)) << "no README line for " << name;

        MessageRecorder messages;
        CPrnFile file;
        const std::vector<cv::Mat> sentinel = SentinelStack();
        std::vector<cv::Mat> layers = sentinel;
        int nColor = -1, nColorBit = -1, nDpiX = -1, nDpiY = -1;
        EXPECT_FALSE(
            file.Read(CString(entry.path().string()), nColor, nColorBit, nDpiX, nDpiY, layers));
        const std::string& text = expected.at(name);
        EXPECT_EQ(messages.Texts(),
                  text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text});
        EXPECT_TRUE(IsUntouchedSentinel(layers, sentinel));
        EXPECT_EQ(nColor + nColorBit + nDpiX + nDpiY, -4);

        // The band reader refuses it with the same text, and hands out no band.
        PrnBandReader reader;
        PrnBand band;
        if (reader.Open(CString(entry.path().string())))
            while (reader.Next(band)) {
            }
        EXPECT_TRUE(reader.Failed());
        EXPECT_EQ(std::string(reader.GetRefusal() ? reader.GetRefusal() : ""), text);
    }
    EXPECT_EQ(std::size_t(nFiles), expected.size()) << "README lines without a file";
}

} // namespace
