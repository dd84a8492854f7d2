// The viewer with the big job: a 4 x 12000 x 9000 file at 1 bit per dot.
//
// BM_LoadPrnFile: LoadPrnFile from its start to its return (file read and decoded, layer 0 drawn
// fitted on screen, list refreshed, composite built), beside the floor: the file read once on a
// thread of its own while its layers are written into fresh memory once, then the planes and the
// composite written into fresh memory once, on the threads the reader and the conversion use.
//
// BM_ClickRow*: a real mouse click on a list row, which redraws the view with that layer or
// the composite, beside reading the image drawn once on the threads the smoothing stretch uses.
#include "app/TintariumDlg.h"
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/dialog/QtDialogTestInput.h"
#include "platform/qt/dialog/QtDialogs.h"
#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kLayers = 4;
constexpr int kCols = 12000;
constexpr int kRows = 9000;
constexpr double kLoadAllowed = 1.5;
constexpr double kDrawGoal = 10.0;

// The dialog with the state a benchmark checks.
class BenchDlg : public CTintariumDlg {
public:
    bool IsLoaded() const { return m_bLoaded; }
    const cv::Mat& Layer(std::size_t k) const { return m_layers.at(k); }
    const cv::Mat& Composite() const { return m_composite; }
    PlatformUI& View() { return m_view; }
    CListCtrl& List() { return m_layerList; }
};

// The job's folder, holding the big file as the default file; made on first use, removed by
// main when the run ends.
std::filesystem::path g_jobFolder;

const std::filesystem::path& JobFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tintarium-app-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a folder for the benchmark's file");
        std::vector<cv::Mat> layers;
        cv::RNG rng(20240615);
        for (int k = 0; k < kLayers; ++k) {
            layers.emplace_back(kRows, kCols, CV_8UC1);
            rng.fill(layers.back(), cv::RNG::UNIFORM, 0, 256);
        }
        CPrnFile prnFile;
        prnFile.Write(CString(pattern + "/Quorvanta.prn"), kCols, kRows, kLayers, 1, 720, 720,
                      layers, false);
        g_jobFolder = pattern;
        return g_jobFolder;
    }();
    return folder;
}

// The dialog, shown offscreen, with the big file opened by its start-up timer.
BenchDlg& Dialog() {
    static BenchDlg* pDlg = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "app_bench";
        static char* argv[] = {name, nullptr};
        EnsureQtDialogs(argc, argv);
        std::filesystem::current_path(JobFolder());
        auto* pNew = new BenchDlg; // lives as long as the process
        pNew->Create(IDD_TINTARIUM_DIALOG);
        bool bLoaded = false;
        for (int i = 0; i < 600 && !bLoaded; ++i) {
            PumpEvents(50);
            bLoaded = pNew->IsLoaded();
        }
        return pNew;
    }();
    return *pDlg;
}

// The floor of LoadPrnFile; what it makes is freed after the clock stops.
std::vector<cv::Mat> LoadFloor(const std::string& sPath) {
    const unsigned nThreads = bench::WorkerThreads();
    std::thread reading([&] {
        benchmark::DoNotOptimize(bench::ReadFileOnce(sPath, PrnBandReader::Budget{}.nPieceBytes));
    });
    std::vector<cv::Mat> images;
    for (int k = 0; k < kLayers + 3; ++k) // layers, then the three planes
        images.emplace_back(kRows, kCols, CV_8UC1);
    images.emplace_back(kRows, kCols, CV_8UC3);
    for (std::size_t k = 0; k < images.size(); ++k) {
        if (k == kLayers) reading.join(); // the planes come from the layers read
        bench::WriteEveryByte(images[k].data, images[k].total() * images[k].elemSize(), nThreads,
                              0);
    }
    return images;
}

void BM_LoadPrnFile(benchmark::State& state) {
    BenchDlg& dlg = Dialog();
    const std::string sPath = (JobFolder() / "Quorvanta.prn").string();
    bench::RunBesideFloor(
        state, [&] { dlg.LoadPrnFile(CString(sPath)); }, [&] { return LoadFloor(sPath); },
        {kLoadAllowed, 1 + bench::WorkerThreads()});
    if (!dlg.IsLoaded() || dlg.Composite().rows != kRows ||
        dlg.View().GetViewDC()->GetPixel(400, 300) == RGB(19, 27, 38))
        state.SkipWithError("the file was not opened and shown");
}
BENCHMARK(BM_LoadPrnFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void ClickRow(benchmark::State& state, int nRow) {
    BenchDlg& dlg = Dialog();
    CRect rcRow;
    if (!dlg.IsLoaded() || !dlg.List().GetItemRect(nRow, &rcRow, LVIR_BOUNDS)) {
        state.SkipWithError("the list has no such row");
        return;
    }
    const cv::Mat& image = nRow < 4 ? dlg.Layer(static_cast<std::size_t>(nRow)) : dlg.Composite();
    const CPoint point(rcRow.left + 20, rcRow.CenterPoint().y);
    if (!image.isContinuous()) {
        state.SkipWithError("the image drawn is not one run of bytes");
        return;
    }
    auto floor = [&] {
        benchmark::DoNotOptimize(bench::ReadEveryByte(image.data, image.total() * image.elemSize(),
                                                      bench::BoxFilterThreads()));
    };
    bench::RunBesideFloor(state, [&] { QtDialogTestInput::Click(&dlg.List(), point); }, floor,
                          {kDrawGoal, bench::BoxFilterThreads()});
}

void BM_ClickRowLayer(benchmark::State& state) {
    ClickRow(state, 1);
}
BENCHMARK(BM_ClickRowLayer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_ClickRowComposite(benchmark::State& state) {
    ClickRow(state, 4);
}
BENCHMARK(BM_ClickRowComposite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_jobFolder.empty()) {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(g_jobFolder, ignored);
    }
    return 0;
}
