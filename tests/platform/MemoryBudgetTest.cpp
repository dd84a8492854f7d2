// What the process can still have, read from prepared /proc and cgroup files: both cgroup
// versions, unlimited groups, a limiting ancestor, reclaimable page cache, missing files and
// the resource limits.
#include "platform/MemoryBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Byte units for the expected figures, for example 4 * kGiB against MemAvailable 4194304 kB.
constexpr std::uint64_t kMiB = 1u << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

using Files = std::vector<std::pair<std::string, std::string>>;

// A mountinfo line mounting the v1 memory hierarchy root "/" at /sys/fs/cgroup/memory.
const std::string kV1Mount = "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup "
                             "rw,memory\n";
// A mountinfo line with the cgroup2 hierarchy at /sys/fs/cgroup.
const std::string kV2Mount = "42 32 0:39 / /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n";
// A v1 group without a limit reads this.
const std::string kV1Unlimited = "9223372036854771712";

// Decimal byte text for n MiB, the form the cgroup files hold; Mi(2) gives "2097152".
std::string Mi(std::uint64_t n) {
    return std::to_string(n * kMiB);
}

// One prepared root and the four figures expected from it; std::nullopt means the figure cannot be
// known from the given files or limits.
struct BudgetCase {
    const char* pszName;
    Files files; // relative to the root
    // Resource limits passed to MemoryBudget directly; the cases set the first against VmSize and
    // the second against VmData.
    MemoryBudget::ResourceLimits limits;
    std::optional<std::uint64_t> cgroup;
    std::optional<std::uint64_t> machine;
    std::optional<std::uint64_t> resource;
    std::optional<std::uint64_t> available;
};

class MemoryBudgetTest : public testing::TestWithParam<BudgetCase> {
protected:
    void SetUp() override {
        // Each case gets its own folder, named after the case, so instances never read each
        // other's files.
        m_root =
            fs::path(testing::TempDir()) / ("tintarium-budget-" + std::string(GetParam().pszName));
        // Clears whatever an earlier run left, so only this case's files are read.
        fs::remove_all(m_root);
        for (const auto& [sPath, sText] : GetParam().files) {
            const fs::path path = m_root / sPath;
            fs::create_directories(path.parent_path());
            // Text is written exactly as given, with no newline added; some cases end in a newline
            // and some do not, so the reader must accept both.
            std::ofstream(path) << sText;
        }
        // Makes the root even when no files are listed, so the empty case reads an existing but
        // empty tree.
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }
    fs::path m_root;
};

TEST_P(MemoryBudgetTest, ReadsEachFigureAndTakesTheLeast) {
    const BudgetCase& c = GetParam();
    const MemoryBudget budget(m_root, c.limits);
    // In the first v1 row, the 1024 MiB limit minus (700 MiB usage minus 200 MiB
    // total_inactive_file) gives 524 MiB. Subtracting the "inactive_file 1" line instead would
    // give 325 MiB. With ancestors, the own group gives 4096 - 100 = 3996 MiB, the parent 256 -
    // 200 = 56 MiB, and the root is unlimited, so the least is 56. Usage 150 over limit 100 gives
    // 0 rather than wrapping.
    EXPECT_EQ(budget.CgroupAvailable(), c.cgroup);
    // MemAvailable is in kB: 4194304 kB times 1024 is 4 GiB. In the last row, 102400 kB is 100
    // MiB, which is below the group's 4096 - 96 = 4000 MiB.
    EXPECT_EQ(budget.MachineAvailable(), c.machine);
    // In the resource rows, 1 GiB minus VmSize 409600 kB (400 MiB) is 624 MiB, and 2 GiB minus
    // VmData 100 MiB is 1948 MiB, so the least is 624 MiB. With only a data limit, 300 - 100 = 200
    // MiB.
    EXPECT_EQ(budget.ResourceLimitAvailable(), c.resource);
    // The least of the figures that are known, or std::nullopt when none is: a v1 limit of "-1", a
    // MemAvailable of "lots" and an empty root all leave every figure unknown.
    EXPECT_EQ(budget.Available(), c.available);
}

// The group folder under the v1 mount for the cgroup path /jobs/a, used by the rows whose cgroup
// file names memory:/jobs/a.
const std::string kG = "sys/fs/cgroup/memory/jobs/a/"; // the v1 group of most rows

// In the v2 rows, whose cgroup file has only the 0:: line, 512 - (100 - 20) = 432 MiB even though
// a v1 mount is listed too. An unlimited "max" child with a parent at 300 - (250 - 50) gives 100
// MiB. Inactive cache of 30 MiB above 10 MiB usage counts as no use, leaving 64 MiB. A missing
// /gone folder falls back to the mount, 64 - 4 = 60 MiB. A mount whose root /docker/box equals the
// group path reads the mount point itself, 512 - 12 = 500 MiB.
INSTANTIATE_TEST_SUITE_P(
    Roots, MemoryBudgetTest,
    testing::Values(
        BudgetCase{"v1_limit_less_usage_less_inactive_cache",
                   {{"proc/self/cgroup", "5:devices:/\n4:memory:/jobs/a\n0::/\n"},
                    {"proc/self/mountinfo", kV1Mount},
                    {kG + "memory.limit_in_bytes", Mi(1024) + "\n"},
                    {kG + "memory.usage_in_bytes", Mi(700) + "\n"},
                    {kG + "memory.stat", "inactive_file 1\ntotal_inactive_file " + Mi(200) + "\n"},
                    {"proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 4194304 kB\n"}},
                   {},
                   524 * kMiB,
                   4 * kGiB,
                   std::nullopt,
                   524 * kMiB},
        BudgetCase{"v1_unlimited_group_leaves_the_machine_figure",
                   {{"proc/self/cgroup", "4:memory:/jobs/a\n"},
                    {"proc/self/mountinfo", kV1Mount},
                    {kG + "memory.limit_in_bytes", kV1Unlimited + "\n"},
                    {kG + "memory.usage_in_bytes", Mi(700) + "\n"},
                    {"proc/meminfo", "MemAvailable: 2097152 kB\n"}},
                   {},
                   std::nullopt,
                   2 * kGiB,
                   std::nullopt,
                   2 * kGiB},
        BudgetCase{"v1_limiting_ancestor_counts",
                   {{"proc/self/cgroup", "4:memory:/jobs/a\n"},
                    {"proc/self/mountinfo", kV1Mount},
                    {kG + "memory.limit_in_bytes", Mi(4096)},
                    {kG + "memory.usage_in_bytes", Mi(100)},
                    {"sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", Mi(256)},
                    {"sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", Mi(200)},
                    {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1Unlimited}},
                   {},
                   56 * kMiB,
                   std::nullopt,
                   std::nullopt,
                   56 * kMiB},
        BudgetCase{"v1_usage_above_limit_leaves_nothing",
                   {{"proc/self/cgroup", "4:memory:/jobs/a\n"},
                    {"proc/self/mountinfo", kV1Mount},
                    {kG + "memory.limit_in_bytes", Mi(100)},
                    {kG + "memory.usage_in_bytes", Mi(150)}},
                   {},
                   0,
                   std::nullopt,
                   std::nullopt,
                   0},
        BudgetCase{"v1_mounted_below_the_hierarchy_root",
                   {{"proc/self/cgroup", "4:memory:/docker/box\n"},
                    {"proc/self/mountinfo",
                     "36 32 0:33 /docker/box /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"},
                    {"sys/fs/cgroup/memory/memory.limit_in_bytes", Mi(512)},
                    {"sys/fs/cgroup/memory/memory.usage_in_bytes", Mi(12)}},
                   {},
                   500 * kMiB,
                   std::nullopt,
                   std::nullopt,
                   500 * kMiB},
        BudgetCase{"v2_max_less_current_less_inactive_file",
                   {{"proc/self/cgroup", "0::/user/app\n"},
                    {"proc/self/mountinfo", kV1Mount + kV2Mount},
                    {"sys/fs/cgroup/user/app/memory.max", Mi(512) + "\n"},
                    {"sys/fs/cgroup/user/app/memory.current", Mi(100) + "\n"},
                    {"sys/fs/cgroup/user/app/memory.stat",
                     "anon 1\nactive_file 7\ninactive_file " + Mi(20) + "\n"}},
                   {},
                   432 * kMiB,
                   std::nullopt,
                   std::nullopt,
                   432 * kMiB},
        BudgetCase{"v2_max_is_unlimited_and_the_parent_limits",
                   {{"proc/self/cgroup", "0::/user/app\n"},
                    {"proc/self/mountinfo", kV2Mount},
                    {"sys/fs/cgroup/user/app/memory.max", "max\n"},
                    {"sys/fs/cgroup/user/app/memory.current", Mi(100)},
                    {"sys/fs/cgroup/user/memory.max", Mi(300)},
                    {"sys/fs/cgroup/user/memory.current", Mi(250)},
                    {"sys/fs/cgroup/user/memory.stat", "inactive_file " + Mi(50)}},
                   {},
                   100 * kMiB,
                   std::nullopt,
                   std::nullopt,
                   100 * kMiB},
        BudgetCase{"cache_larger_than_usage_counts_no_use",
                   {{"proc/self/cgroup", "0::/a\n"},
                    {"proc/self/mountinfo", kV2Mount},
                    {"sys/fs/cgroup/a/memory.max", Mi(64)},
                    {"sys/fs/cgroup/a/memory.current", Mi(10)},
                    {"sys/fs/cgroup/a/memory.stat", "inactive_file " + Mi(30)}},
                   {},
                   64 * kMiB,
                   std::nullopt,
                   std::nullopt,
                   64 * kMiB},
        BudgetCase{"group_folder_missing_falls_back_to_the_mount",
                   {{"proc/self/cgroup", "4:memory:/gone\n"},
                    {"proc/self/mountinfo", kV1Mount},
                    {"sys/fs/cgroup/memory/memory.limit_in_bytes", Mi(64)},
                    {"sys/fs/cgroup/memory/memory.usage_in_bytes", Mi(4)}},
                   {},
                   60 * kMiB,
                   std::nullopt,
                   std::nullopt,
                   60 * kMiB},
        BudgetCase{"garbage_figures_are_not_limits",
                   {{"proc/self/cgroup", "4:memory:/jobs/a\n"},
                    {"proc/self/mountinfo", kV1Mount},
                    {kG + "memory.limit_in_bytes", "-1\n"},
                    {"proc/meminfo", "MemAvailable: lots kB\n"}},
                   {},
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt},
        BudgetCase{"nothing_readable_knows_nothing",
                   {},
                   {},
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt},
        BudgetCase{"address_space_less_vm_size_and_data_less_vm_data",
                   {{"proc/self/status", "Name:\tx\nVmSize:\t  409600 kB\nVmData:\t  102400 kB\n"},
                    {"proc/meminfo", "MemAvailable: 8388608 kB\n"}},
                   {1 * kGiB, 2 * kGiB},
                   std::nullopt,
                   8 * kGiB,
                   624 * kMiB,
                   624 * kMiB},
        BudgetCase{"data_limit_alone",
                   {{"proc/self/status", "VmSize:\t  409600 kB\nVmData:\t  102400 kB\n"}},
                   {std::nullopt, 300 * kMiB},
                   std::nullopt,
                   std::nullopt,
                   200 * kMiB,
                   200 * kMiB},
        BudgetCase{"machine_below_every_limit",
                   {{"proc/self/cgroup", "0::/a\n"},
                    {"proc/self/mountinfo", kV2Mount},
                    {"sys/fs/cgroup/a/memory.max", Mi(4096)},
                    {"sys/fs/cgroup/a/memory.current", Mi(96)},
                    {"proc/meminfo", "MemAvailable: 102400 kB\n"}},
                   {},
                   4000 * kMiB,
                   100 * kMiB,
                   std::nullopt,
                   100 * kMiB}),
    [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.pszName); });

// Swaps in a source returning 42, then restores the previous source it got back; the last check
// expects the process's own figure not to be exactly 42.
TEST(AvailableMemorySourceTest, ATestSourceAnswersUntilTheProcessOwnIsBack) {
    AvailableMemorySource previous = SetAvailableMemorySource([] { return std::uint64_t{42}; });
    EXPECT_EQ(AvailableMemory(), std::uint64_t{42});
    SetAvailableMemorySource(std::move(previous));
    EXPECT_NE(AvailableMemory(), std::uint64_t{42});
}

} // namespace
