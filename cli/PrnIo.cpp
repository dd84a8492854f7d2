/*
 * Reads and writes PRN files and turns each failure into English reasons for the command line.
 * ReadPrn and OpenPrnBands refuse a path that is neither a regular file nor another openable kind
 * before anything opens it. Failed reads go through ExplainRefusal, which puts the reader's
 * captured texts first and then the refusals the header check finds. Each entry point creates its
 * MessageRecorder before the reader or writer runs, so that Texts() afterwards holds what that run
 * showed. PrintReasons prints each reason prefixed with the command and path.
 */
#include "cli/PrnIo.h"

#include "cli/Diagnostics.h"
#include "cli/EnglishMessages.h"
#include "cli/HeaderReport.h"
#include "imageio/RefusalTexts.h"
#include "platform/CFileException.h"
#include "platform/FileKind.h"
#include "platform/MessageRecorder.h"
#include "prn/CPrnFile.h"

#include <filesystem>
#include <system_error>

namespace {

// The error_code overload reports failure without throwing, and 0 then serves only as an unknown
// total for the progress display.
std::uint64_t SizeOrZero(const std::string& sPath) {
    std::error_code ec;
    std::uintmax_t nSize = std::filesystem::file_size(sPath, ec);
    return ec ? 0 : static_cast<std::uint64_t>(nSize);
}

// The captured texts in the tool's English.
std::vector<std::string> InEnglish(const std::vector<std::string>& shown) {
    std::vector<std::string> texts;
    for (const std::string& sShown : shown)
        texts.push_back(EnglishMessage(sShown));
    return texts;
}

// The reader's refusals in English, followed by what the header check finds.
std::vector<std::string> ExplainRefusal(const std::string& sPath,
                                        const std::vector<std::string>& shown) {
    std::vector<std::string> reasons = InEnglish(shown);
    // Inspect may throw CFileException when the file cannot be opened, and that is handled below
    // instead of being passed on.
    try {
        for (std::string& sReason : HeaderReport::Inspect(CString(sPath)).Refusals())
            reasons.push_back(std::move(sReason));
    } catch (const CFileException& e) {
        // The system's reason completes the reader's "cannot open" rather than following it.
        if (!reasons.empty() && reasons.back() == EnglishFileNotFound())
            reasons.back() += ": " + SystemReason(e);
        else
            reasons.push_back(SystemReason(e));
    }
    // Neither the reader nor the header check gave a reason, so the refusal is put down to the
    // reader running out of memory.
    if (reasons.empty()) reasons.emplace_back(RefusalText::kReaderOutOfMemory);
    return reasons;
}

} // namespace

PrnReadResult ReadPrn(const std::string& sPath, Progress& progress) {
    PrnReadResult result;
    // Nothing else may open it either: the header check would wait on a FIFO.
    if (KindOfFile(CString(sPath)) == FileKind::kOther) {
        result.reasons.emplace_back(RefusalText::kNotRegularFile);
        return result;
    }
    // It must exist before Read runs so that messages shown during the read are in capture.Texts()
    // when ExplainRefusal needs them.
    MessageRecorder capture;
    CPrnFile prnFile;
    progress.Begin("reading " + sPath, SizeOrZero(sPath));
    PrnContent& c = result.content;
    PrnReadMemory memory;
    result.bOk =
        prnFile.Read(CString(sPath), c.nColor, c.nColorBit, c.nDpiX, c.nDpiY, c.layers, memory);
    progress.Finish();
    if (result.bOk) {
        c.header = prnFile.GetHeader();
        return result;
    }
    // A memory refusal is reported alone, without the header check, since it already says why.
    if (memory.bRefused) {
        result.reasons.push_back(
            RefusalText::NotEnoughMemory(memory.nNeededBytes, memory.nAvailableBytes));
        return result;
    }
    result.reasons = ExplainRefusal(sPath, capture.Texts());
    return result;
}

bool OpenPrnBands(const std::string& sPath, PrnBandReader& reader,
                  std::vector<std::string>& reasons) {
    if (KindOfFile(CString(sPath)) == FileKind::kOther) {
        reasons.assign(1, RefusalText::kNotRegularFile);
        return false;
    }
    if (reader.Open(CString(sPath))) return true;
    reasons = BandRefusalReasons(sPath, reader);
    return false;
}

std::vector<std::string> BandRefusalReasons(const std::string& sPath, const PrnBandReader& reader) {
    std::vector<std::string> shown;
    // A null refusal adds nothing, so the reasons then come only from the header check or the
    // fallback.
    if (reader.GetRefusal()) shown.emplace_back(reader.GetRefusal());
    return ExplainRefusal(sPath, shown);
}

bool WritePrn(const std::string& sCommand, const std::string& sPath, std::vector<cv::Mat>& layers,
              unsigned nColorBit, int nDpiX, int nDpiY, Progress& progress) {
    MessageRecorder capture;
    CPrnFile prnFile;
    // The size comes from the first layer, and an empty list gives 0 by 0. For 100 by 50 dots in 4
    // layers, the progress total is 20000.
    const unsigned nWidth = layers.empty() ? 0 : static_cast<unsigned>(layers[0].cols);
    const unsigned nHeight = layers.empty() ? 0 : static_cast<unsigned>(layers[0].rows);
    progress.Begin("writing " + sPath, std::uint64_t{nWidth} * nHeight * layers.size());
    bool bOk = false;
    try {
        bOk = prnFile.Write(CString(sPath), nWidth, nHeight, static_cast<unsigned>(layers.size()),
                            nColorBit, nDpiX, nDpiY, layers, false);
    } catch (const CFileException& e) {
        // Progress is finished on both paths before anything is printed.
        progress.Finish();
        PrintError(sCommand, sPath + ": cannot write: " + SystemReason(e));
        return false;
    }
    progress.Finish();
    if (!bOk) {
        std::vector<std::string> reasons = InEnglish(capture.Texts());
        // The writer failed without showing a text, so the failure is put down to memory.
        if (reasons.empty()) reasons.emplace_back(RefusalText::kWriterOutOfMemory);
        PrintReasons(sCommand, sPath, reasons);
    }
    return bOk;
}

void PrintReasons(const std::string& sCommand, const std::string& sPath,
                  const std::vector<std::string>& reasons) {
    for (const std::string& sReason : reasons)
        PrintError(sCommand, sPath + ": " + sReason);
}
