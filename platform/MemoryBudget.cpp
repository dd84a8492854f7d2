#include "platform/MemoryBudget.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A cgroup v1 group without a limit reads a page-rounded 2^63 - 1; nothing real comes near 2^62.
constexpr std::uint64_t kUnlimitedFloor = std::uint64_t{1} << 62;

std::optional<std::uint64_t> Min(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

std::optional<std::uint64_t> ParseCount(const std::string& sText) {
    // stoull would take a sign or leading blanks; a count is digits only.
    if (sText.empty() || sText.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        return static_cast<std::uint64_t>(std::stoull(sText));
    } catch (const std::exception&) {
        return std::nullopt; // not a number, or beyond 64 bits
    }
}

// The first line of a one-value file such as memory.max; nothing when it cannot be read.
std::optional<std::string> FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string sLine;
    if (!in || !std::getline(in, sLine)) return std::nullopt;
    return sLine;
}

// The value of `sKey` in a file of "key value [unit]" lines (memory.stat, meminfo, status); a
// key written with a colon in the file is asked for with it.
std::optional<std::uint64_t> KeyedValue(const fs::path& path, const std::string& sKey) {
    std::ifstream in(path);
    std::string sLine;
    while (std::getline(in, sLine)) {
        std::istringstream fields(sLine);
        std::string sName, sValue, sUnit;
        if (!(fields >> sName >> sValue) || sName != sKey) continue;
        std::optional<std::uint64_t> n = ParseCount(sValue);
        if (n && (fields >> sUnit) && sUnit == "kB") {
            if (*n > UINT64_MAX / 1024) return std::nullopt;
            *n *= 1024;
        }
        return n;
    }
    return std::nullopt;
}

// Undoes the octal escapes (\040 for a space and the like) of a mountinfo path.
std::string Unescape(const std::string& sText) {
    std::string sOut;
    for (std::size_t i = 0; i < sText.size(); ++i) {
        if (sText[i] == '\\' && i + 3 < sText.size()) {
            const std::string sDigits = sText.substr(i + 1, 3);
            if (sDigits.find_first_not_of("01234567") == std::string::npos) {
                sOut += static_cast<char>(std::stoi(sDigits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        sOut += sText[i];
    }
    return sOut;
}

// The files one version of the memory controller keeps its figures in.
struct CgroupFiles {
    const char* pszLimit;
    const char* pszUsage;
    const char* pszInactiveFile; // reclaimable page cache in memory.stat
    const char* pszInactiveFallback;
};
constexpr CgroupFiles kV1Files{"memory.limit_in_bytes", "memory.usage_in_bytes",
                               "total_inactive_file", "inactive_file"};
constexpr CgroupFiles kV2Files{"memory.max", "memory.current", "inactive_file", "inactive_file"};

// Where this process's memory cgroup lies on disk and which files describe it.
struct CgroupPlace {
    fs::path mountPoint; // under the root
    fs::path group;      // mountPoint or a folder below it
    const CgroupFiles* pFiles;
};

// This process's group path in the hierarchy that holds the memory controller (v1), else in the
// unified hierarchy (v2).
std::optional<std::pair<std::string, bool>> OwnGroup(const fs::path& root) {
    std::ifstream in(root / "proc/self/cgroup");
    std::string sLine;
    std::optional<std::pair<std::string, bool>> unified;
    while (std::getline(in, sLine)) {
        const std::size_t nFirst = sLine.find(':');
        const std::size_t nSecond =
            nFirst == std::string::npos ? std::string::npos : sLine.find(':', nFirst + 1);
        if (nSecond == std::string::npos) continue;
        const std::string sControllers = "," + sLine.substr(nFirst + 1, nSecond - nFirst - 1) + ",";
        const std::string sPath = sLine.substr(nSecond + 1);
        if (sControllers.find(",memory,") != std::string::npos) return std::pair{sPath, true};
        if (sLine.starts_with("0::")) unified = std::pair{sPath, false};
    }
    return unified;
}

// The mount of the v1 memory hierarchy or of the v2 hierarchy: its root inside the hierarchy
// and its mount point.
std::optional<std::pair<std::string, std::string>> FindMount(const fs::path& root, bool bV1) {
    std::ifstream in(root / "proc/self/mountinfo");
    std::string sLine;
    while (std::getline(in, sLine)) {
        std::istringstream fields(sLine);
        std::vector<std::string> words;
        for (std::string sWord; fields >> sWord;)
            words.push_back(sWord);
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || words.end() - dash < 3) continue;
        const std::string& sType = dash[1];
        const std::string sOptions = "," + dash[3] + ",";
        const bool bMatch =
            bV1 ? sType == "cgroup" && sOptions.find(",memory,") != std::string::npos
                : sType == "cgroup2";
        if (bMatch) return std::pair{Unescape(words[3]), Unescape(words[4])};
    }
    return std::nullopt;
}

std::optional<CgroupPlace> FindCgroup(const fs::path& root) {
    const auto group = OwnGroup(root);
    if (!group) return std::nullopt;
    const auto& [sGroup, bV1] = *group;
    const auto mount = FindMount(root, bV1);
    if (!mount) return std::nullopt;
    const auto& [sMountRoot, sMountPoint] = *mount;
    const fs::path mountPoint = root / fs::path(sMountPoint).relative_path();
    // A group below the mount's root lies under the mount point by its path relative to that
    // root; in a cgroup namespace the path is already relative to the mount.
    std::string sRelative = sGroup;
    if (sMountRoot != "/" && sGroup.starts_with(sMountRoot)) sRelative.erase(0, sMountRoot.size());
    const fs::path relative = fs::path(sRelative).relative_path();
    fs::path place = (relative.empty() ? mountPoint : mountPoint / relative).lexically_normal();
    std::error_code ec;
    if (!fs::is_directory(place, ec)) place = mountPoint;
    return CgroupPlace{mountPoint.lexically_normal(), place, bV1 ? &kV1Files : &kV2Files};
}

// What one group still allows; nothing when it sets no limit or its figures cannot be read.
std::optional<std::uint64_t> GroupAvailable(const fs::path& group, const CgroupFiles& files) {
    const std::optional<std::string> sLimit = FirstLine(group / files.pszLimit);
    if (!sLimit || *sLimit == "max") return std::nullopt;
    const std::optional<std::uint64_t> nLimit = ParseCount(*sLimit);
    if (!nLimit || *nLimit >= kUnlimitedFloor) return std::nullopt;
    const std::optional<std::string> sUsage = FirstLine(group / files.pszUsage);
    std::optional<std::uint64_t> nUsage = sUsage ? ParseCount(*sUsage) : std::nullopt;
    if (!nUsage) return std::uint64_t{0}; // a limit whose use is unknown: assume it is spent
    std::optional<std::uint64_t> nCache = KeyedValue(group / "memory.stat", files.pszInactiveFile);
    if (!nCache) nCache = KeyedValue(group / "memory.stat", files.pszInactiveFallback);
    // The kernel drops inactive page cache before it reclaims anything else or kills.
    const std::uint64_t nUsed = *nUsage - std::min(*nUsage, nCache.value_or(0));
    return *nLimit - std::min(*nLimit, nUsed);
}

std::optional<std::uint64_t> LimitLessUse(std::optional<std::uint64_t> nLimit,
                                          std::optional<std::uint64_t> nUsed) {
    if (!nLimit) return std::nullopt;
    return *nLimit - std::min(*nLimit, nUsed.value_or(0));
}

std::optional<std::uint64_t> ReadLimit(int nResource) {
    rlimit limit{};
    if (::getrlimit(nResource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::mutex g_sourceMutex;
AvailableMemorySource g_source;

} // namespace

MemoryBudget::MemoryBudget(fs::path root, ResourceLimits limits)
    : m_root(std::move(root)), m_limits(limits) {}

MemoryBudget MemoryBudget::ForThisProcess() {
    return MemoryBudget("/", ResourceLimits{ReadLimit(RLIMIT_AS), ReadLimit(RLIMIT_DATA)});
}

std::optional<std::uint64_t> MemoryBudget::Available() const {
    return Min(Min(CgroupAvailable(), MachineAvailable()), ResourceLimitAvailable());
}

std::optional<std::uint64_t> MemoryBudget::CgroupAvailable() const {
    const std::optional<CgroupPlace> place = FindCgroup(m_root);
    if (!place) return std::nullopt;
    // Every ancestor's usage includes this group's, so the tightest of them is what is left.
    std::optional<std::uint64_t> nLeast;
    for (fs::path group = place->group;; group = group.parent_path()) {
        nLeast = Min(nLeast, GroupAvailable(group, *place->pFiles));
        if (group == place->mountPoint || !group.has_relative_path() ||
            group == group.parent_path())
            break;
    }
    return nLeast;
}

std::optional<std::uint64_t> MemoryBudget::MachineAvailable() const {
    return KeyedValue(m_root / "proc/meminfo", "MemAvailable:");
}

std::optional<std::uint64_t> MemoryBudget::ResourceLimitAvailable() const {
    const fs::path status = m_root / "proc/self/status";
    return Min(LimitLessUse(m_limits.nAddressSpace, KeyedValue(status, "VmSize:")),
               LimitLessUse(m_limits.nData, KeyedValue(status, "VmData:")));
}

AvailableMemorySource SetAvailableMemorySource(AvailableMemorySource source) {
    std::lock_guard lock(g_sourceMutex);
    return std::exchange(g_source, std::move(source));
}

std::optional<std::uint64_t> AvailableMemory() {
    AvailableMemorySource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = g_source;
    }
    return source ? source() : MemoryBudget::ForThisProcess().Available();
}
