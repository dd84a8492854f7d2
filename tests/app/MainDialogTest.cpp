// The main dialog: start-up and the default file, the fitted picture, browsing, failed opens.
#include "tests/app/AppTestSupport.h"

#include "platform/qt/dialog/QtDialogTestInput.h"
#include "platform/qt/dialog/QtDialogs.h"
#include "prn/PrnMessages.h"

#include <chrono>
#include <memory>

namespace {

// The surface is filled with this colour before DrawView, so any pixel the drawing leaves alone
// reads back as kMark.
constexpr COLORREF kMark = RGB(1, 2, 3);

// A 1-layer file whose only layer is white (full ink shows as white in the grey palette).
void WriteWhiteLayer(const std::string& path, int nCols, int nRows) {
    WritePrnFile(path, {cv::Mat(nRows, nCols, CV_8UC1, cv::Scalar(255))}, 1);
}

// Checks that a white rectangle lies exactly at rc on a surface of W x H whose other pixels are
// `outside`: its corners are white and the pixels just beyond each edge are not.
template <typename PixelAt>
void ExpectWhiteRect(PixelAt pixelAt, const CRect& rc, int W, int H, COLORREF outside,
                     int nMargin = 0) {
    const CPoint mid = rc.CenterPoint();
    // Probes off the surface, or within nMargin of its edge, are skipped. A rectangle touching the
    // edge, such as (0, 100, 800, 500) in 800 x 600, has no outside pixel at x = -1 or x = 800.
    const auto inSurface = [&](int x, int y) {
        return x >= nMargin && y >= nMargin && x < W - nMargin && y < H - nMargin;
    };
    // CRect's right and bottom are exclusive, so right - 1 and bottom - 1 are the last pixels
    // inside, and right and bottom are the first pixels outside.
    const struct {
        int x, y;
        bool bInside;
    } probes[] = {
        {rc.left, mid.y, true},       {rc.right - 1, mid.y, true}, {mid.x, rc.top, true},
        {mid.x, rc.bottom - 1, true}, {rc.left - 1, mid.y, false}, {rc.right, mid.y, false},
        {mid.x, rc.top - 1, false},   {mid.x, rc.bottom, false},
    };
    for (const auto& probe : probes) {
        if (!inSurface(probe.x, probe.y)) continue;
        EXPECT_EQ(pixelAt(probe.x, probe.y), probe.bInside ? RGB(255, 255, 255) : outside)
            << "at (" << probe.x << ", " << probe.y << ") for the rectangle (" << rc.left << ", "
            << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
    }
}

// What the real modal boxes showed. The watch re-arms itself from the event loop until stopped
// and outlives the test that started it.
struct ModalWatch {
    std::vector<std::string> seen; // message texts, or file dialog filters
    std::string sChoose;           // the file to choose in a file dialog
    // RealModals' destructor sets this flag. Each watch chain sees it on its next 20 ms tick and
    // stops re-arming.
    bool bStop = false;
};

// Reads and dismisses each message box that appears, as the user would.
void WatchMessageBoxes(std::shared_ptr<ModalWatch> watch) {
    if (watch->bStop) return;
    const std::string sText = QtDialogTestInput::ActiveMessageBoxText();
    if (!sText.empty()) {
        watch->seen.push_back(sText);
        QtDialogTestInput::DismissActiveModal();
    }
    // The lambda holds a shared_ptr, so the watch stays alive for pending ticks even after the
    // RealModals that made it is gone.
    QtDialogTestInput::RunLater(20, [watch] { WatchMessageBoxes(watch); });
}

// Reads the filters of each file dialog that appears and chooses the watch's file in it.
void WatchFileDialogs(std::shared_ptr<ModalWatch> watch) {
    if (watch->bStop) return;
    const std::string sFilters = QtDialogTestInput::ActiveFileDialogFilters();
    if (!sFilters.empty()) {
        watch->seen.push_back(sFilters);
        QtDialogTestInput::ChooseFileInActiveDialog(watch->sChoose);
    }
    QtDialogTestInput::RunLater(20, [watch] { WatchFileDialogs(watch); });
}

// Real Qt message boxes and file dialogs while it lives, each answered by a watch; afterwards
// the test presenters' defaults are back.
class RealModals {
public:
    explicit RealModals(std::string sChoose = std::string()) {
        m_watch->sChoose = std::move(sChoose);
        // The real presenters are installed before the watches start, so every box or file dialog
        // the dialog raises is a real one the watches can find.
        InstallQtMessageBox();
        InstallQtFileDialog();
        WatchMessageBoxes(m_watch);
        WatchFileDialogs(m_watch);
    }
    ~RealModals() {
        // Setting bStop ends both polling chains, and the null presenters put back the test
        // defaults.
        m_watch->bStop = true;
        SetMessageBoxPresenter(nullptr);
        SetFileDialogPresenter(nullptr);
    }
    RealModals(const RealModals&) = delete;
    RealModals& operator=(const RealModals&) = delete;
    const std::vector<std::string>& Seen() const { return m_watch->seen; }

private:
    std::shared_ptr<ModalWatch> m_watch = std::make_shared<ModalWatch>();
};

class MainDialogTest : public AppTest {};

TEST_F(MainDialogTest, OpensTheDefaultFileAfterTheFirstShowAndShowsLayer0Fitted) {
    WorkingFolder folder;
    std::vector<cv::Mat> layers = UniformLayers(4, 1000, 500);
    layers[0].setTo(255);
    WritePrnFile("Quorvanta.prn", layers);
    MessageRecorder messages;

    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    // FirstShown is already set when Open returns, while Loaded is still false.
    ASSERT_TRUE(dlg.FirstShown().has_value());
    EXPECT_FALSE(dlg.Loaded()) << "the default file waits for the start-up timer";
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));
    const auto waited = std::chrono::steady_clock::now() - *dlg.FirstShown();
    // At least 90 ms pass between the first show and the loaded state, so the load does not run
    // straight from the show.
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_TRUE(messages.Texts().empty());

    // Four layers give five rows, and row 0 is both selected and focused.
    EXPECT_EQ(dlg.List().GetItemCount(), 5);
    EXPECT_EQ(dlg.SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(dlg.List().GetItemState(0, LVIS_FOCUSED), LVIS_FOCUSED);
    EXPECT_EQ(dlg.CurLayer(), 0);

    // The screen shows layer 0 where the rule puts it; the outermost pixels are the view's own.
    const CSize view = dlg.ViewSize();
    // ExpectedFit chooses between full width and full height from the view's real size. The margin
    // of 1 below skips the view's outermost pixels.
    const CRect expected = ExpectedFit(1000, 500, view.cx, view.cy);
    ExpectWhiteRect([&](int x, int y) { return dlg.ViewPixel(x, y); }, expected, view.cx, view.cy,
                    kBackground, 1);

    // The composite was built once, for the four layers, at their size.
    EXPECT_EQ(dlg.Composite().type(), CV_8UC3);
    // cv::Size takes width first, so this means 1000 columns by 500 rows, in three 8-bit channels.
    EXPECT_EQ(dlg.Composite().size(), cv::Size(1000, 500));
}

TEST_F(MainDialogTest, AMissingDefaultFileShowsTheReadersMessageOnce) {
    WorkingFolder folder;
    MessageRecorder messages;
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return !messages.Texts().empty(); }));
    // The 300 ms pump gives a second message time to appear before the count is checked.
    PumpEvents(300); // no second attempt follows
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{PrnMessage::kFileNotFound});
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_EQ(dlg.List().GetItemCount(), 0);
}

TEST_F(MainDialogTest, AStartupFileFromTheCommandLineIsOpenedInsteadOfTheDefault) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(4, 100, 100));
    WritePrnFile("chosen.prn", UniformLayers(2, 120, 80));
    MessageRecorder messages;
    DialogProbe dlg;
    // m_sStartupFile is set before Open, and the dialog opens it in place of the default file.
    dlg.m_sStartupFile = "chosen.prn";
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));
    PumpEvents(300); // the default file does not follow
    EXPECT_TRUE(messages.Texts().empty());
    // Two layers give three rows, which tells chosen.prn apart from the four-layer default with
    // its five rows.
    EXPECT_EQ(dlg.List().GetItemCount(), 3);
}

TEST_F(MainDialogTest, AMissingStartupFileShowsTheReadersMessageAndAnEmptyDialog) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(4, 100, 100));
    MessageRecorder messages;
    DialogProbe dlg;
    // The default file exists here but is not tried in place of the missing one, so the list stays
    // empty after the single message.
    dlg.m_sStartupFile = "missing.prn";
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return !messages.Texts().empty(); }));
    PumpEvents(300);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{PrnMessage::kFileNotFound});
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_EQ(dlg.List().GetItemCount(), 0);
}

TEST_F(MainDialogTest, TheReadersMessageAppearsInARealMessageBox) {
    WorkingFolder folder;
    // Here the real message box is used: the watch reads and dismisses it, and Seen must hold its
    // text just once.
    RealModals modals;
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    DialogProbe::WaitFor([&] { return !modals.Seen().empty(); });
    PumpEvents(300);
    EXPECT_EQ(modals.Seen(), std::vector<std::string>{PrnMessage::kFileNotFound});
    EXPECT_EQ(dlg.List().GetItemCount(), 0);
}

TEST_F(MainDialogTest, TheCursorShowsBusyWhileAFileOpens) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(1, 100, 100));
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));
    EXPECT_FALSE(QtDialogTestInput::BusyCursorShown());

    // The reader's message comes from inside the open: the cursor is busy then, not after.
    bool bBusyDuringOpen = false;
    // The presenter runs inside LoadPrnFile, so it samples the cursor while the open is still
    // under way.
    SetMessageBoxPresenter([&](const CString&, UINT) {
        bBusyDuringOpen = QtDialogTestInput::BusyCursorShown();
        return IDOK;
    });
    dlg.LoadPrnFile(folder.File("missing.prn"));
    SetMessageBoxPresenter(nullptr);
    EXPECT_TRUE(bBusyDuringOpen);
    // The busy cursor is gone once LoadPrnFile returns, even though the open failed.
    EXPECT_FALSE(QtDialogTestInput::BusyCursorShown());
}

TEST_F(MainDialogTest, TheWindowCarriesTheApplicationIcon) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(1, 100, 100));
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    EXPECT_TRUE(QtDialogTestInput::HasWindowIcon(&dlg));
    const HICON hIcon = LoadIconResource(IDR_MAINFRAME);
    ASSERT_NE(hIcon, nullptr);
    // WM_QUERYDRAGICON answers with the same handle that LoadIconResource gives for IDR_MAINFRAME.
    EXPECT_EQ(dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(hIcon));
    // The icon must carry both a 32 and a 16 pixel image, and the 16 pixel one must really be 16
    // wide.
    ASSERT_NE(hIcon->Image(32, 32), nullptr);
    ASSERT_NE(hIcon->Image(16, 16), nullptr);
    EXPECT_EQ(hIcon->Image(16, 16)->width, 16);
}

TEST_F(MainDialogTest, TheModalRunOpensTheDefaultFileAndEscapeEndsIt) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(1, 300, 200));
    MessageRecorder messages;
    DialogProbe dlg;
    bool bLoadedInLoop = false;
    // RunModal returns only after Escape ends the modal loop, and it returns IDCANCEL.
    const INT_PTR nResult = dlg.RunModal([&](DialogProbe& probe) {
        bLoadedInLoop = DialogProbe::WaitFor([&] { return probe.Loaded(); });
        EXPECT_EQ(probe.ViewCentre(), Grey(LayerValue(0)));
        probe.PressListKey(VK_ESCAPE);
    });
    EXPECT_TRUE(bLoadedInLoop);
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_TRUE(messages.Texts().empty());
}

// The fitting rule on a drawing surface of known size: wide, tall, odd and equal proportions.
struct FitCase {
    const char* name;
    int nViewW, nViewH; // the drawing surface and viewport
    int iw, ih;         // columns and rows of layer 0
    CRect expected;
};

// Names the case in test listings.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawViewFitTest : public AppTest, public testing::WithParamInterface<FitCase> {};

TEST_P(DrawViewFitTest, DrawsLayer0IntoTheFittedRectangle) {
    const FitCase& fit = GetParam();
    WorkingFolder folder;
    WriteWhiteLayer("Quorvanta.prn", fit.iw, fit.ih);
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    // Drawing into a memory bitmap of the case's size tests DrawView against a viewport that does
    // not depend on the window's size.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, fit.nViewW, fit.nViewH));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, fit.nViewW, fit.nViewH, kMark);
    dlg.DrawView(&dc, CRect(0, 0, fit.nViewW, fit.nViewH));

    // The helper and the table are checked against each other first, so a later mismatch in the
    // pixels points at DrawView.
    EXPECT_EQ(ExpectedFit(fit.iw, fit.ih, fit.nViewW, fit.nViewH), fit.expected);
    ExpectWhiteRect([&](int x, int y) { return dc.GetPixel(x, y); }, fit.expected, fit.nViewW,
                    fit.nViewH, kMark);
}

// 1000 x 500 in 800 x 600 fills the width as 800 x 400 with top 100. 700 x 900 fills the height
// with 466.7 columns, kept as 466, leaving 167 on each side. 4000 x 3000 in 1072 x 772 gives
// 1029.3 columns, but the margins are equal at 21, so 21..1051 spans 1030 columns. 400 x 300
// scales exactly to 800 x 600.
INSTANTIATE_TEST_SUITE_P(
    Examples, DrawViewFitTest,
    testing::Values(FitCase{"WiderThanTheView", 800, 600, 1000, 500, CRect(0, 100, 800, 500)},
                    FitCase{"TallerThanTheView", 800, 600, 700, 900, CRect(167, 0, 633, 600)},
                    FitCase{"OddDifferenceLeavesAColumnMore", 1072, 772, 4000, 3000,
                            CRect(21, 0, 1051, 772)},
                    FitCase{"EqualRatiosFillTheView", 800, 600, 400, 300, CRect(0, 0, 800, 600)}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// Files that give the fitting rule nothing to measure: nothing is drawn, nothing breaks.
struct EmptyCase {
    const char* name;
    // Each case leaves the stack with no dots to measure: either no layers, zero columns, zero
    // rows, or both.
    std::uint32_t nColor, nWidth, nHeight;
    // These are the expected rows: 4 layers give 5, 2 give 3, 1 gives 1 and none gives 0.
    int nRows;
};

// Names the case in test listings.
void PrintTo(const EmptyCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptyLayerTest : public AppTest, public testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyLayerTest, DrawsNothingOnEveryRow) {
    const EmptyCase& empty = GetParam();
    WorkingFolder folder;
    WriteHeaderOnlyFile("Quorvanta.prn", empty.nColor, empty.nWidth, empty.nHeight);
    MessageRecorder messages;
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(dlg.List().GetItemCount(), empty.nRows);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 64, 48));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 64, 48, kMark);
    // The loop makes at least one pass, so the dialog with no rows is drawn too; ClickRow is
    // called only for rows that exist.
    for (int nRow = 0; nRow < std::max(empty.nRows, 1); ++nRow) {
        if (nRow < empty.nRows) dlg.ClickRow(nRow);
        dlg.DrawView(&dc, CRect(0, 0, 64, 48));
        // The memory bitmap must keep kMark at its centre, and the window must show only the
        // background.
        EXPECT_EQ(dc.GetPixel(32, 24), kMark) << "row " << nRow;
        EXPECT_EQ(dlg.ViewCentre(), kBackground) << "row " << nRow;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EmptyLayerTest,
                         testing::Values(EmptyCase{"NoLayers", 0, 640, 480, 0},
                                         EmptyCase{"FourLayersOfNoDots", 4, 0, 0, 5},
                                         EmptyCase{"OneLayerNoColumns", 1, 0, 20, 1},
                                         EmptyCase{"TwoLayersNoRows", 2, 20, 0, 3}),
                         [](const testing::TestParamInfo<EmptyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MainDialogTest, CancellingTheFileDialogChangesNothing) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(4, 400, 300));
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));
    dlg.ClickRow(2);
    ASSERT_EQ(dlg.CurLayer(), 2);
    const COLORREF crShown = dlg.ViewCentre();

    MessageRecorder messages;
    // std::nullopt makes the recorder answer the file dialog with a cancel.
    FileDialogRecorder fileDialog(std::nullopt);
    dlg.ClickBrowse();
    EXPECT_EQ(fileDialog.Calls(), 1);
    EXPECT_TRUE(fileDialog.LastWasOpen());
    // The filter is one description and pattern pair, with bars between the parts and at the end.
    EXPECT_EQ(fileDialog.LastFilter(), "Quorvanta(*.prn)|*.prn|");

    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(dlg.Loaded());
    EXPECT_EQ(dlg.CurLayer(), 2);
    EXPECT_EQ(dlg.List().GetItemCount(), 5);
    EXPECT_EQ(dlg.ViewCentre(), crShown);
    // A forced redraw after the cancel must still paint layer 2.
    dlg.View().SetDirty();
    dlg.View().Refresh();
    EXPECT_EQ(dlg.ViewCentre(), crShown);
}

TEST_F(MainDialogTest, BrowsingOpensTheChosenFileAndShowsItsLayer0) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(4, 400, 300));
    std::vector<cv::Mat> other = UniformLayers(1, 200, 100);
    other[0].setTo(200);
    WritePrnFile(folder.File("other.prn"), other);
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));
    // Row 3 is selected before browsing; opening the new file resets the dialog to its layer 0.
    dlg.ClickRow(3);

    FileDialogRecorder fileDialog(folder.File("other.prn"));
    dlg.ClickBrowse();
    EXPECT_EQ(fileDialog.Calls(), 1);
    EXPECT_TRUE(dlg.Loaded());
    EXPECT_EQ(dlg.CurLayer(), 0);
    EXPECT_EQ(dlg.List().GetItemCount(), 1);
    EXPECT_EQ(dlg.SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(dlg.ViewCentre(), Grey(200));
}

TEST_F(MainDialogTest, TheRealFileDialogOffersPrnFilesAndOpensTheChoice) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(4, 400, 300));
    std::vector<cv::Mat> other = UniformLayers(2, 200, 100);
    other[0].setTo(90);
    WritePrnFile(folder.File("other.prn"), other);
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));

    // The real file dialog is answered by choosing other.prn, and the watch records its filters.
    RealModals modals(folder.File("other.prn"));
    dlg.ClickBrowse();
    // Two layers give three rows once the chosen file has loaded.
    DialogProbe::WaitFor([&] { return dlg.List().GetItemCount() == 3; });
    // The real dialog reports the filter as its description alone.
    EXPECT_EQ(modals.Seen(), std::vector<std::string>{"Quorvanta(*.prn)"});
    EXPECT_EQ(dlg.List().GetItemCount(), 3);
    EXPECT_EQ(dlg.ViewCentre(), Grey(90));
}

TEST_F(MainDialogTest, AFailedOpenKeepsTheRowsAndThenDrawsNothing) {
    WorkingFolder folder;
    WritePrnFile("Quorvanta.prn", UniformLayers(4, 400, 300));
    DialogProbe dlg;
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));
    const COLORREF crLayer0 = dlg.ViewCentre();
    ASSERT_EQ(crLayer0, Grey(LayerValue(0)));

    MessageRecorder messages;
    dlg.LoadPrnFile(folder.File("missing.prn"));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{PrnMessage::kFileNotFound});
    // A failed open clears Loaded but keeps the five rows and their texts.
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_EQ(dlg.List().GetItemCount(), 5);
    EXPECT_EQ(dlg.RowText(3), "洋红(M)");
    EXPECT_EQ(dlg.ViewCentre(), crLayer0) << "the last picture stays until the next redraw";

    // The next click redraws with no loaded file, so only the background shows even though row 1
    // still exists.
    dlg.ClickRow(1);
    EXPECT_EQ(dlg.CurLayer(), 1);
    EXPECT_EQ(dlg.ViewCentre(), kBackground);
}

} // namespace
