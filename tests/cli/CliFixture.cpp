/*
 * Starts the built tool as a child process in the test's scratch folder and collects its exit
 * status and both output streams through files there. It also writes the .prn, raw and other files
 * the CLI tests feed it. Run, RunProgram and RunWithEnvironment differ only in which program they
 * start and with which environment, and all three end in RunChild. RunChild reuses the fixed names
 * .stdout and .stderr, so runs happen one at a time. KnownLayers and MakeHeader give fixed inputs
 * whose sizes and ink sums the tests can work out by hand.
 */
#include "CliFixture.h"

#include "platform/MessageBox.h"
#include "prn/CPrnFile.h"
#include "tests/support/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

CliResult CliFixture::Run(const std::vector<std::string>& args) const {
    // TINTARIUM_CLI_PATH comes from the build, not from a search at run time.
    return RunProgram(TINTARIUM_CLI_PATH, args);
}

CliResult CliFixture::RunProgram(const std::string& sProgram,
                                 const std::vector<std::string>& args) const {
    return RunChild(sProgram, args, environ);
}

CliResult CliFixture::RunWithEnvironment(const std::vector<std::string>& args,
                                         const std::vector<std::string>& settings) const {
    // Made before the fork: the child only calls what is safe after it.
    std::vector<std::string> entries;
    // A setting "NAME=value" drops every inherited entry starting with "NAME=" and is then
    // appended, so it replaces the inherited value rather than duplicating it. A setting without
    // '=' gives an empty prefix, which every entry starts with, so only the settings would remain.
    for (char** ppEntry = environ; *ppEntry; ++ppEntry) {
        const std::string sEntry(*ppEntry);
        const bool bSet = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
            return sEntry.starts_with(s.substr(0, s.find('=') + 1));
        });
        if (!bSet) entries.push_back(sEntry);
    }
    entries.insert(entries.end(), settings.begin(), settings.end());
    // envp points into the strings of entries, which live until RunChild returns.
    std::vector<char*> envp;
    for (std::string& sEntry : entries)
        envp.push_back(sEntry.data());
    envp.push_back(nullptr);
    return RunChild(TINTARIUM_CLI_PATH, args, envp.data());
}

CliResult CliFixture::RunChild(const std::string& sProgram, const std::vector<std::string>& args,
                               char* const* envp) const {
    const fs::path outPath = m_dir.Path() / ".stdout";
    const fs::path errPath = m_dir.Path() / ".stderr";
    pid_t pid = ::fork();
    // In the child, any failure before exec gives status 127, and _exit skips the exit handlers
    // and stdio buffers copied from the parent by fork.
    if (pid == 0) {
        int fdOut = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fdErr = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // chdir makes relative paths in args resolve inside the scratch folder.
        if (fdOut < 0 || fdErr < 0 || ::chdir(m_dir.Path().c_str()) != 0) ::_exit(127);
        ::dup2(fdOut, STDOUT_FILENO);
        ::dup2(fdErr, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(sProgram.c_str()));
        for (const std::string& s : args)
            argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        ::execve(sProgram.c_str(), argv.data(), envp);
        ::_exit(127);
    }
    CliResult result;
    int nWait = 0;
    // The wait is retried when a signal interrupts it.
    while (::waitpid(pid, &nWait, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports -1.
    result.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    result.sOut = FileBytes(outPath);
    result.sErr = FileBytes(errPath);
    // Removing the files keeps stale output away from the next run.
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

std::string CliFixture::WritePrn(const std::string& sName, const std::vector<cv::Mat>& layers,
                                 unsigned nColorBit, int nDpiX, int nDpiY) const {
    // Sizes come from layers[0], so layers must not be empty.
    std::vector<cv::Mat> copies;
    for (const cv::Mat& layer : layers)
        copies.push_back(layer.clone());
    CPrnFile prnFile;
    const std::string sPath = PathOf(sName);
    // A failed write is recorded as a test failure, but the path is still returned.
    EXPECT_TRUE(prnFile.Write(CString(sPath), static_cast<unsigned>(layers[0].cols),
                              static_cast<unsigned>(layers[0].rows),
                              static_cast<unsigned>(layers.size()), nColorBit, nDpiX, nDpiY, copies,
                              false));
    return sPath;
}

std::string CliFixture::WriteBytes(const std::string& sName, const std::string& sBytes) const {
    const std::string sPath = PathOf(sName);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(sPath, std::ios::binary) << sBytes;
    return sPath;
}

std::string CliFixture::WriteRaw(const std::string& sName, const PrnHeader& header,
                                 size_t nRasterBytes) const {
    // The header is written as its in-memory bytes, followed by zero bytes for the raster.
    std::string sBytes(reinterpret_cast<const char*>(&header), sizeof header);
    sBytes.append(nRasterBytes, '\0');
    return WriteBytes(sName, sBytes);
}

PrnReadBack ReadPrnBack(const std::string& sPath) {
    PrnReadBack r;
    CPrnFile prnFile;
    r.bOk = prnFile.Read(CString(sPath), r.nColor, r.nColorBit, r.nDpiX, r.nDpiY, r.layers);
    return r;
}

std::vector<cv::Mat> CliFixture::KnownLayers() {
    // Layer 0 full, layer 1 full on the left half, layer 2 full on the top row, layer 3 at 128:
    // the top-left dots carry 255 * 3 + 128, above 300 %.
    std::vector<cv::Mat> layers(4);
    // Mats take rows first, so these are 2 rows of 4 dots. The dot sums are 893 (350 %) at the top
    // left, 638 (250 %) at the top right and bottom left, and 383 (150 %) at the bottom right.
    layers[0] = cv::Mat(2, 4, CV_8UC1, cv::Scalar(255));
    layers[1] = cv::Mat(2, 4, CV_8UC1, cv::Scalar(0));
    layers[1](cv::Rect(0, 0, 2, 2)).setTo(255);
    layers[2] = cv::Mat(2, 4, CV_8UC1, cv::Scalar(0));
    layers[2].row(0).setTo(255);
    layers[3] = cv::Mat(2, 4, CV_8UC1, cv::Scalar(128));
    return layers;
}

PrnHeader MakeHeader(unsigned nWidth, unsigned nHeight, unsigned nColor, unsigned nColorBit) {
    // Fields not set below stay zero.
    PrnHeader h{};
    h.nMagic = kPrnMagic;
    h.nDpiX = 720;
    h.nDpiY = 720;
    // Row bytes round the bits of a row up to whole 32-bit words: 4 dots at 8 bits fill one word,
    // 4 bytes, while 9 dots at 8 bits need 72 bits, so three words, 12 bytes.
    h.nLineBytes = (nWidth * nColorBit + 31) / 32 * 4;
    h.nHeight = nHeight;
    h.nWidth = nWidth;
    h.nColor = nColor;
    h.nColorBit = nColorBit;
    return h;
}
