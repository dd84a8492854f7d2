// One frame of Refresh on the main dialog's 804 x 627 view zoomed to 8.0: the canvas is then
// 6432 x 5016, filled, painted and its viewport copied to the window. Beside the floor: the
// canvas and the view written once on one thread, as Refresh fills them, and for the fitted layer
// its source read once on the threads the smoothing stretch draws with.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "platform/qt/QtPlatform.h"
#include "platform/window/Window.h"
#include "view/PlatformUI.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kViewWidth = 804;
constexpr int kViewHeight = 627;

const cv::Mat& Layer() {
    static const cv::Mat layer = [] {
        cv::Mat image(9000, 12000, CV_8UC1);
        cv::RNG rng(20240614);
        rng.fill(image, cv::RNG::UNIFORM, 0, 256);
        return image;
    }();
    return layer;
}

PlatformUI* g_pView = nullptr;

void NoPaint(CDC*, CPen*, CPen*, CBrush*, CBrush*, CBrush*, CRect) {}

// The main dialog's picture: the layer fitted into the viewport.
void FittedLayerPaint(CDC* pDC, CPen*, CPen*, CBrush*, CBrush*, CBrush*, CRect rcView) {
    CRect rcFit = rcView;
    const int nHeight = rcView.Width() * 9000 / 12000;
    rcFit.top = rcView.top + (rcView.Height() - nHeight) / 2;
    rcFit.bottom = rcFit.top + nHeight;
    g_pView->DrawImage(pDC, rcFit, Layer());
}

constexpr double kAllowedRatio = 10.0;

void RunFrames(benchmark::State& state, PaintCallback pfnPaint, bool bReadsLayer) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "view_bench";
    static char* argv[] = {name, nullptr};
    EnsureQtApplication(argc, argv);

    CWnd parent;
    parent.Create(nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
    CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 10, 10, kViewWidth,
                   kViewHeight, parent.GetSafeHwnd(), 1001);
    PlatformUI view;
    view.SubclassDlgItem(1001, &parent);
    g_pView = &view;
    view.EnableZoom(true);
    view.SetZoom(8.0);
    view.UpdateCanvas();
    view.SetCallbacks(0, pfnPaint, nullptr, nullptr, nullptr);
    PumpEvents(10);
    if (view.GetCanvasSize() != CSize(8 * kViewWidth, 8 * kViewHeight))
        state.SkipWithError("the canvas was not laid out for zoom 8");

    std::vector<std::uint8_t> canvasBytes(std::size_t{8 * kViewWidth} * 8 * kViewHeight * 4);
    std::vector<std::uint8_t> viewBytes(std::size_t{kViewWidth} * kViewHeight * 4);
    auto job = [&] {
        view.SetDirty();
        view.Refresh();
    };
    auto floor = [&] {
        if (bReadsLayer)
            benchmark::DoNotOptimize(
                bench::ReadEveryByte(Layer().data, Layer().total(), bench::BoxFilterThreads()));
        bench::WriteEveryByte(canvasBytes.data(), canvasBytes.size(), 1, 0);
        bench::WriteEveryByte(viewBytes.data(), viewBytes.size(), 1, 0);
    };
    bench::RunBesideFloor(state, job, floor,
                          {kAllowedRatio, bReadsLayer ? bench::BoxFilterThreads() : 1u});
    state.counters["canvas_mpix"] =
        static_cast<double>(view.GetCanvasSize().cx) * view.GetCanvasSize().cy / 1e6;
    g_pView = nullptr;
    view.DestroyWindow();
    parent.DestroyWindow();
}

void BM_RefreshZoom8(benchmark::State& state) {
    RunFrames(state, NoPaint, false);
}
BENCHMARK(BM_RefreshZoom8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_RefreshZoom8FittedLayer(benchmark::State& state) {
    RunFrames(state, FittedLayerPaint, true);
}
BENCHMARK(BM_RefreshZoom8FittedLayer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
