// A job read from its file opens under a memory cgroup limit a quarter of its decoded size: in a
// child process moved into such a group, the inspector's opening fits its cache and levels to
// the memory there is, builds the levels and draws at fit and at one dot per pixel, the latter
// byte for byte as the same dots decoded. Skipped where no memory cgroup can be made, and under
// AddressSanitizer, whose shadow memory the limit would count.
#include "inspect/Overview.h"
#include "inspect/ViewRenderer.h"
#include "tests/inspect/InspectJobs.h"
#include "tests/support/GuardedChild.h"
#include "tests/support/MemoryCgroup.h"
#include "tests/support/Sanitized.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 16000;
constexpr int kLayers = 4;
constexpr int kViewW = 800, kViewH = 600;

// Layer l's dot at (x, y): a halftone-like pattern, different for each layer.
bool Inked(int l, int x, int y) {
    const unsigned h =
        static_cast<unsigned>(x * 7 + y * 13 + l * 5) ^ static_cast<unsigned>(x * y + l);
    return (h % 11) < static_cast<unsigned>(3 + 2 * l);
}

// The job written a row at a time: one bit a dot, 4 x 16000 x 16000 (1 GB decoded, 128 MB stored).
void WriteJob(const std::string& sPath) {
    PrnHeader h{};
    h.nMagic = kPrnMagic;
    h.nDpiX = h.nDpiY = 2400;
    h.nLineBytes = kSide / 8;
    h.nHeight = h.nWidth = kSide;
    h.nColor = kLayers;
    h.nColorBit = 1;
    std::ofstream out(sPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<char> slot(h.nLineBytes);
    for (int y = 0; y < kSide; ++y)
        for (int l = 0; l < kLayers; ++l) {
            std::fill(slot.begin(), slot.end(), 0);
            for (int x = 0; x < kSide; ++x)
                if (Inked(l, x, y))
                    slot[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            out.write(slot.data(), static_cast<std::streamsize>(slot.size()));
        }
}

cv::Mat Render(ViewRenderer& renderer, const ViewGeometry& view, const PlateSet& plates) {
    cv::Mat image(kViewH, kViewW, CV_32SC1, cv::Scalar(0));
    const RenderTarget target{image.data, kViewW, kViewH, static_cast<std::ptrdiff_t>(image.step),
                              PixelFormat::Rgb32};
    if (!renderer.Render(view, plates, {}, target)) return {};
    return image;
}

TEST(StoredMemoryTest, AJobFourTimesTheLimitOpensAndDrawsExactlyAtOneToOne) {
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory would count against the group's limit";
    std::string sWhyNot;
    const std::optional<fs::path> group = MemoryCgroup::Make(std::uint64_t{256} << 20, sWhyNot);
    if (!group) GTEST_SKIP() << sWhyNot;
    ScratchDir dir("tintarium-stored-memory");
    const std::string sPath = dir.File("job.prn");
    WriteJob(sPath);
    // The reference: the dots of the view at 1:1, decoded from the pattern.
    const int nX0 = 9000, nY0 = 7000;
    const InspectedJob window = PatternJob(1, kLayers, kViewW, kViewH, [&](int l, int x, int y) {
        return Inked(l, x + nX0, y + nY0);
    });
    const PlateSet plates(kLayers);
    ViewRenderer reference(window);
    const cv::Mat expected = Render(reference, {0, 0, 1, 1}, plates);

    const std::optional<int> status = RunInGuardedChild(
        [&] {
            if (!MemoryCgroup::Join(*group)) return 9;
            const char* pszRefusal = nullptr;
            const auto raster = StoredRaster::Open(CString(sPath.c_str()), pszRefusal);
            if (!raster) return 10;
            std::string sRefusal;
            const std::optional<InspectedJob> fitted = FitStoredJob(raster, sRefusal);
            if (!fitted) return 11;
            const InspectedJob& job = *fitted;
            const OverviewLevels levels = BuildOverview(job, DotShader(plates, 1), {});
            if (!levels.ink || !levels.light) return 12;
            ViewRenderer renderer(job);
            renderer.SetInkLevels(std::make_shared<InkLevels>(*levels.ink));
            renderer.SetLightLevels(std::make_shared<LightLevels>(*levels.light));
            const double dFit = FitZoom(kSide, kSide, 2400, 2400, false, kViewW, kViewH);
            if (Render(renderer, {0, 0, dFit, dFit}, plates).empty()) return 13;
            const cv::Mat got = Render(renderer, {nX0, nY0, 1, 1}, plates);
            if (got.empty() || cv::norm(got, expected, cv::NORM_INF) != 0) return 14;
            return 0;
        },
        std::chrono::seconds(120));
    MemoryCgroup::Remove(*group);
    ASSERT_TRUE(status) << "the child was killed (out of memory?) or hung";
    EXPECT_EQ(*status, 0)
        << "9: not in the group, 10: refused, 11: memory refusal, 12: no levels, 13: no frame at "
           "fit, 14: the 1:1 frame differs";
}

} // namespace
