/*
 * Helpers for the application tests. They write files in the prn format, either from given layers
 * or as a bare header, and compute the colours and view fits the tests expect. A recorder stands
 * in place of the file dialog. DialogProbe is a subclass of the main dialog that tests drive by
 * clicks, keys and a scripted timer; each input helper pumps events after acting, and WaitFor
 * polls a condition while pumping. SetUpTestSuite prepares the Qt dialogs once for the suite.
 */
#include "tests/app/AppTestSupport.h"

#include "app/Tintarium.h"
#include "platform/qt/dialog/QtDialogTestInput.h"
#include "platform/qt/dialog/QtDialogs.h"
#include "prn/CPrnFile.h"
#include "prn/PrnHeader.h"

#include <fstream>
#include <stdexcept>
#include <utility>

namespace {

// The id by which OnTimer recognises the script's timer; any other timer goes to the base dialog.
constexpr UINT_PTR kScriptTimer = 4242;

} // namespace

// The size comes from the first layer, so with no layers the file is written 0 by 0 with no
// layers. Throws when the writer fails.
void WritePrnFile(const std::string& path, const std::vector<cv::Mat>& layers, unsigned nColorBit) {
    // The writer converts the dots it is given in place: hand it copies.
    std::vector<cv::Mat> copies;
    for (const cv::Mat& layer : layers)
        copies.push_back(layer.clone());
    CPrnFile prnFile;
    const unsigned nCols = copies.empty() ? 0 : static_cast<unsigned>(copies[0].cols);
    const unsigned nRows = copies.empty() ? 0 : static_cast<unsigned>(copies[0].rows);
    if (!prnFile.Write(CString(path), nCols, nRows, static_cast<unsigned>(copies.size()), nColorBit,
                       720, 720, copies, false))
        throw std::runtime_error("cannot write " + path);
}

// Each layer k is nRows by nCols single-channel bytes, every one of them LayerValue(k).
std::vector<cv::Mat> UniformLayers(int nCount, int nCols, int nRows) {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < nCount; ++k)
        layers.emplace_back(nRows, nCols, CV_8UC1, cv::Scalar(LayerValue(k)));
    return layers;
}

void WriteHeaderOnlyFile(const std::string& path, std::uint32_t nColor, std::uint32_t nWidth,
                         std::uint32_t nHeight) {
    PrnHeader header{};
    header.nMagic = kPrnMagic;
    header.nDpiX = 720;
    header.nDpiY = 720;
    header.nLineBytes = 0; // no raster: every dot stays 0
    header.nHeight = nHeight;
    header.nWidth = nWidth;
    header.nColor = nColor;
    header.nColorBit = 8;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    // The stream's state covers both the open and the write, so this one check catches either
    // failure.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Each primary's light is its ink's complement darkened by black, truncated rather than rounded.
// For example, c 255 with no other ink gives red 0, green 255, blue 255, and k 255 gives black
// whatever the rest.
COLORREF CompositeColour(int c, int m, int y, int k) {
    const float fc = static_cast<float>(c) / 255.0f;
    const float fm = static_cast<float>(m) / 255.0f;
    const float fy = static_cast<float>(y) / 255.0f;
    const float fk = static_cast<float>(k) / 255.0f;
    const auto light = [fk](float ink) {
        return static_cast<BYTE>((255.0f * (1.0f - ink)) * (1.0f - fk));
    };
    return RGB(light(fc), light(fm), light(fy));
}

// The image is scaled to fill one side of W by H and centred on the other. A 200 by 100 image in
// 100 by 100 gives sx 2, sy 1, h 50 and top 25, so the rectangle is 0, 25, 100, 75. The far edge
// is W or H minus the same margin, so an odd spare pixel keeps the margins equal.
CRect ExpectedFit(int iw, int ih, int W, int H) {
    const double sx = static_cast<double>(iw) / W;
    const double sy = static_cast<double>(ih) / H;
    if (sx >= sy) {
        const int h = static_cast<int>(ih / sx);
        const int top = (H - h) / 2;
        return CRect(0, top, W, H - top);
    }
    const int w = static_cast<int>(iw / sy);
    const int left = (W - w) / 2;
    return CRect(left, 0, W - left, H);
}

FileDialogRecorder::FileDialogRecorder(std::optional<std::string> answer)
    : m_answer(std::move(answer)) {
    // The presenter captures this, so the destructor must remove it. It counts calls and flattens
    // the filters as name|patterns| each, so one filter named Prn with *.prn reads Prn|*.prn|.
    // With no answer set it returns nothing, as a cancelled dialog would.
    SetFileDialogPresenter([this](const FileDialogRequest& request) -> std::optional<CString> {
        ++m_nCalls;
        m_bLastWasOpen = request.bOpen;
        m_sLastFilter.clear();
        for (const FileDialogFilter& filter : request.filters)
            m_sLastFilter += filter.name.str() + "|" + filter.patterns.str() + "|";
        if (!m_answer) return std::nullopt;
        return CString(*m_answer);
    });
}

FileDialogRecorder::~FileDialogRecorder() {
    SetFileDialogPresenter(nullptr);
}

// clang-format off
BEGIN_MESSAGE_MAP(DialogProbe, CTintariumDlg)
    ON_WM_TIMER()
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()
// clang-format on

DialogProbe::~DialogProbe() {
    // A window is left to destroy only when Open made one, or when it is still alive after a modal
    // run.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

bool DialogProbe::Open() {
    // Made modeless, unlike in RunModal.
    if (!Create(IDD_TINTARIUM_DIALOG)) return false;
    PumpEvents(10);
    return true;
}

// The script runs from a timer that OnInitDialog sets, inside the modal loop that DoModal runs.
INT_PTR DialogProbe::RunModal(Script script) {
    m_script = std::move(script);
    return DoModal();
}

BOOL DialogProbe::OnInitDialog() {
    const BOOL bFocusSet = CTintariumDlg::OnInitDialog();
    if (m_script) SetTimer(kScriptTimer, 10, nullptr);
    return bFocusSet;
}

void DialogProbe::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kScriptTimer) {
        CTintariumDlg::OnTimer(nIDEvent);
        return;
    }
    // The timer is killed and the script taken out before the script runs, so it runs once even if
    // its own calls pump timer messages.
    KillTimer(nIDEvent);
    Script script = std::exchange(m_script, Script());
    if (script) script(*this);
    // A script that failed before ending the run must not leave the test waiting forever.
    if (IsWindowVisible()) EndDialog(-1);
}

void DialogProbe::OnShowWindow(BOOL bShow, UINT nStatus) {
    // Only the first showing is timed; later showings leave it unchanged.
    if (bShow && !m_firstShown) m_firstShown = std::chrono::steady_clock::now();
    CTintariumDlg::OnShowWindow(bShow, nStatus);
}

CSize DialogProbe::ViewSize() const {
    CRect rcClient;
    m_view.GetClientRect(&rcClient);
    return rcClient.Size();
}

COLORREF DialogProbe::ViewPixel(int x, int y) {
    CDC* pDC = m_view.GetViewDC();
    // Gives CLR_INVALID when the view has no DC.
    return pDC != nullptr ? pDC->GetPixel(x, y) : CLR_INVALID;
}

COLORREF DialogProbe::ViewCentre() {
    const CSize size = ViewSize();
    return ViewPixel(size.cx / 2, size.cy / 2);
}

std::string DialogProbe::RowText(int nItem) {
    // The dialog is asked for the row's text through the same display-info notification the list
    // sends, as if the list had sent it. The buffer keeps ? if nothing fills it, and holds at most
    // 63 characters plus the terminator.
    wchar_t buffer[64] = L"?";
    NMLVDISPINFO dispInfo{};
    dispInfo.hdr.hwndFrom = m_layerList.GetSafeHwnd();
    dispInfo.hdr.idFrom = IDC_LAYER_LIST;
    dispInfo.hdr.code = LVN_GETDISPINFOW;
    dispInfo.item.mask = LVIF_TEXT;
    dispInfo.item.iItem = nItem;
    dispInfo.item.pszText = buffer;
    dispInfo.item.cchTextMax = static_cast<int>(std::size(buffer));
    SendMessage(WM_NOTIFY, IDC_LAYER_LIST, reinterpret_cast<LPARAM>(&dispInfo));
    return CString(buffer).str();
}

std::optional<CPoint> DialogProbe::RowPoint(int nItem) {
    CRect rcItem;
    // Returns nothing when the item has no rectangle, or when the chosen point falls outside the
    // list's client area, as for a row scrolled out of view.
    if (!m_layerList.GetItemRect(nItem, &rcItem, LVIR_BOUNDS)) return std::nullopt;
    // Well inside the row, left of the middle where the text is.
    const CPoint point(rcItem.left + std::min(30, rcItem.Width() / 2), rcItem.CenterPoint().y);
    CRect rcClient;
    m_layerList.GetClientRect(&rcClient);
    if (!rcClient.PtInRect(point)) return std::nullopt;
    return point;
}

std::vector<int> DialogProbe::SelectedRows() const {
    std::vector<int> rows;
    for (int nItem = 0; nItem < m_layerList.GetItemCount(); ++nItem)
        if (m_layerList.GetItemState(nItem, LVIS_SELECTED) & LVIS_SELECTED) rows.push_back(nItem);
    return rows;
}

void DialogProbe::ClickList(CPoint client) {
    // gtest's ASSERT macros need a void function, so a failure returns from this helper only.
    ASSERT_TRUE(QtDialogTestInput::Click(&m_layerList, client));
    PumpEvents(10);
}

void DialogProbe::ClickRow(int nItem) {
    const std::optional<CPoint> point = RowPoint(nItem);
    ASSERT_TRUE(point.has_value()) << "row " << nItem << " is not shown";
    // The point must hit the same row, or the click would land on another.
    ASSERT_EQ(m_layerList.HitTest(*point), nItem);
    ClickList(*point);
}

void DialogProbe::ClickBrowse() {
    CWnd* pButton = GetDlgItem(IDC_BTN_BROWSE);
    ASSERT_NE(pButton, nullptr);
    CRect rcButton;
    pButton->GetClientRect(&rcButton);
    ASSERT_TRUE(QtDialogTestInput::Click(pButton, rcButton.CenterPoint()));
    PumpEvents(10);
}

void DialogProbe::PressListKey(int vKey) {
    ASSERT_TRUE(QtDialogTestInput::PressKey(&m_layerList, vKey));
    PumpEvents(10);
}

bool DialogProbe::WaitFor(const std::function<bool()>& cond, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before any pumping, so one that already holds returns at once;
    // otherwise events are pumped until it holds, or until the deadline passes and false is
    // returned.
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        PumpEvents(5);
    }
    return true;
}

void AppTest::SetUpTestSuite() {
    // Static, so the arguments outlive this call.
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    EnsureQtDialogs(argc, argv);
    // The dialog loads its icon through the application object, as in the program.
    ASSERT_EQ(AfxGetApp(), &theApp);
}
