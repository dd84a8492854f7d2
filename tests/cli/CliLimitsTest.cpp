// The tool within limits: paths that are not regular files are refused at once, and a file that
// does not fit in the memory the process may have (a memory cgroup's limit, an address-space
// limit) is refused with the figures and exit status 1 instead of the process being killed.
#include "CliFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1u << 20;

struct GuardedResult {
    std::optional<int> status; // nothing when the tool hung, or was killed
    std::string sErr;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool in `dir` after `prepare` ran in the child (a limit to set, a group to join);
// a tool still running after two minutes is killed and reported as hung.
GuardedResult RunGuarded(
    const fs::path& dir, const std::vector<std::string>& args,
    const std::function<bool()>& prepare = [] { return true; }) {
    const fs::path errPath = dir / ".stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fdErr = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fdNull = ::open("/dev/null", O_WRONLY);
        if (fdErr < 0 || fdNull < 0 || ::chdir(dir.c_str()) != 0 || !prepare()) ::_exit(127);
        ::dup2(fdNull, STDOUT_FILENO);
        ::dup2(fdErr, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(TINTARIUM_CLI_PATH)};
        for (const std::string& s : args)
            argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        ::execv(TINTARIUM_CLI_PATH, argv.data());
        ::_exit(127);
    }
    GuardedResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int nWait = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &nWait, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &nWait, 0);
            result.sErr = Slurp(errPath);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(nWait)) result.status = WEXITSTATUS(nWait);
    result.sErr = Slurp(errPath);
    return result;
}

struct KindCase {
    const char* pszName;
    const char* pszCommand;
    const char* pszPath; // in the scratch folder, or absolute
};

class CliPathKindTest : public CliFixture, public testing::WithParamInterface<KindCase> {};

TEST_P(CliPathKindTest, RefusesAtOnceWithoutBlocking) {
    ASSERT_EQ(::mkfifo(PathOf("fifo.prn").c_str(), 0600), 0);
    fs::create_directory(PathOf("folder.prn"));
    const KindCase& c = GetParam();
    std::vector<std::string> args{c.pszCommand, (m_dir.Path() / c.pszPath).string()};
    if (std::string(c.pszCommand) == "render")
        args.insert(args.end(), {"--layer", "0", "-o", "out.png"});
    if (std::string(c.pszCommand) == "separate") args.insert(args.end(), {"-o", "out.prn"});
    const GuardedResult r = RunGuarded(m_dir.Path(), args);
    ASSERT_TRUE(r.status) << "the tool blocked or was killed; stderr: " << r.sErr;
    EXPECT_EQ(*r.status, 1) << r.sErr;
    EXPECT_NE(r.sErr.find("not a regular file"), std::string::npos) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf("out.png")));
    EXPECT_FALSE(fs::exists(PathOf("out.prn")));
}

INSTANTIATE_TEST_SUITE_P(Paths, CliPathKindTest,
                         testing::Values(KindCase{"info_fifo", "info", "fifo.prn"},
                                         KindCase{"render_fifo", "render", "fifo.prn"},
                                         KindCase{"separate_fifo", "separate", "fifo.prn"},
                                         KindCase{"info_zero_device", "info", "/dev/zero"},
                                         KindCase{"render_zero_device", "render", "/dev/zero"},
                                         KindCase{"info_folder", "info", "folder.prn"}),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.pszName);
                         });

// A 1-bit one-layer file of nWidth x nHeight dots, all 0, written sparse: the file is small on
// disk while its decoded layer is nWidth * nHeight bytes.
std::string WriteSparsePrn(const fs::path& path, std::uint32_t nWidth, std::uint32_t nHeight) {
    const PrnHeader header = MakeHeader(nWidth, nHeight, 1, 1);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(&header), sizeof header);
    fs::resize_file(path, sizeof header + std::uint64_t{header.nLineBytes} * nHeight);
    return path.string();
}

// A child memory cgroup (v1) of the test's own, with a limit; removed again when gone.
class MemoryCgroup {
public:
    // Nothing, with the reason in sWhyNot, where no group can be made here.
    static std::optional<fs::path> Make(std::uint64_t nLimit, std::string& sWhyNot) {
        std::ifstream in("/proc/self/cgroup");
        std::string sLine, sOwn;
        while (std::getline(in, sLine))
            if (const auto n = sLine.find(":memory:"); n != std::string::npos)
                sOwn = sLine.substr(n + 8);
        const fs::path mount = "/sys/fs/cgroup/memory";
        if (sOwn.empty() || !fs::exists(mount / "memory.limit_in_bytes")) {
            sWhyNot = "no cgroup v1 memory controller is mounted at " + mount.string();
            return std::nullopt;
        }
        static int nSerial = 0;
        const fs::path group =
            mount / fs::path(sOwn).relative_path() /
            ("tintarium-test-" + std::to_string(::getpid()) + "-" + std::to_string(++nSerial));
        if (::mkdir(group.c_str(), 0755) != 0) {
            sWhyNot =
                "cannot make a memory cgroup at " + group.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        std::ofstream(group / "memory.limit_in_bytes") << nLimit;
        if (Slurp(group / "memory.limit_in_bytes") != std::to_string(nLimit) + "\n") {
            Remove(group);
            sWhyNot = "the memory cgroup's limit cannot be set";
            return std::nullopt;
        }
        return group;
    }
    // Moves the calling process into the group.
    static bool Join(const fs::path& group) {
        const std::string sPid = std::to_string(::getpid());
        const int fd = ::open((group / "cgroup.procs").c_str(), O_WRONLY);
        const bool bOk =
            fd >= 0 && ::write(fd, sPid.data(), sPid.size()) == static_cast<ssize_t>(sPid.size());
        if (fd >= 0) ::close(fd);
        return bOk;
    }
    // The group empties as its last process is reaped; the kernel may take a moment.
    static void Remove(const fs::path& group) {
        for (int i = 0; i < 100 && ::rmdir(group.c_str()) != 0 && errno == EBUSY; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

enum class Limit { kCgroup, kAddressSpace };

struct MemoryCase {
    const char* pszName;
    Limit eLimit;
    std::uint64_t nLimit;
    std::uint32_t nWidth, nHeight; // of a 1-bit one-layer file
    bool bFits;
};

class CliMemoryLimitTest : public CliFixture, public testing::WithParamInterface<MemoryCase> {};

TEST_P(CliMemoryLimitTest, RefusesWhatDoesNotFitAndOpensWhatDoes) {
    const MemoryCase& c = GetParam();
    std::function<bool()> prepare;
    std::optional<fs::path> group;
    if (c.eLimit == Limit::kCgroup) {
        std::string sWhyNot;
        group = MemoryCgroup::Make(c.nLimit, sWhyNot);
        if (!group) GTEST_SKIP() << sWhyNot;
        prepare = [&] { return MemoryCgroup::Join(*group); };
    } else {
#ifdef TINTARIUM_SANITIZED
        GTEST_SKIP() << "the sanitizer reserves terabytes of shadow address space, so an "
                        "address-space limit cannot be tested in this build";
#endif
        prepare = [&] {
            const rlimit limit{c.nLimit, c.nLimit};
            return ::setrlimit(RLIMIT_AS, &limit) == 0;
        };
    }
    const std::string sInput = WriteSparsePrn(PathOf("big.prn"), c.nWidth, c.nHeight);
    const GuardedResult r =
        RunGuarded(m_dir.Path(), {"render", sInput, "--layer", "0", "-o", "out.png"}, prepare);
    if (group) MemoryCgroup::Remove(*group);

    ASSERT_TRUE(r.status) << "the tool was killed or hung; stderr: " << r.sErr;
    if (c.bFits) {
        EXPECT_EQ(*r.status, 0) << r.sErr;
        EXPECT_TRUE(fs::exists(PathOf("out.png")));
        return;
    }
    EXPECT_EQ(*r.status, 1) << r.sErr;
    EXPECT_NE(r.sErr.find("not enough memory to open this file: it needs "), std::string::npos)
        << r.sErr;
    EXPECT_NE(r.sErr.find(" available"), std::string::npos) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CliMemoryLimitTest,
    testing::Values(
        // A 256 MiB layer under a 128 MiB group: without the check the kernel kills the tool.
        MemoryCase{"cgroup_refuses_a_layer_beyond_its_limit", Limit::kCgroup, 128 * kMiB, 16384,
                   16384, false},
        MemoryCase{"cgroup_opens_a_layer_that_fits", Limit::kCgroup, 128 * kMiB, 4096, 4096, true},
        MemoryCase{"address_space_refuses_a_layer_beyond_it", Limit::kAddressSpace, 1024 * kMiB,
                   32768, 32768, false},
        MemoryCase{"address_space_opens_a_layer_that_fits", Limit::kAddressSpace, 1024 * kMiB, 4096,
                   4096, true}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.pszName); });

} // namespace
