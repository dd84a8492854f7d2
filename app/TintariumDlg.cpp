#include "app/TintariumDlg.h"

#include "app/InspectorLauncher.h"
#include "app/ResourceRegistration.h"
#include "color/PlaneInterleaving.h"
#include "prn/CPrnFile.h"

#include <algorithm>
#include <cctype>

namespace {

// The one main dialog; the view's paint callback is a plain function and reaches it here.
CTintariumDlg* g_pMainDlg = nullptr;

// The one-shot timer that opens the start-up file after the first show.
constexpr UINT_PTR kOpenDefaultTimer = 777;
constexpr UINT kOpenDefaultDelayMs = 100;

// Rows below this index show a layer; from it on they show the composite.
constexpr std::int32_t kCompositeItem = 4;

} // namespace

void DrawViewCallback(CDC* pDC, CPen* /*pPen1*/, CPen* /*pPen2*/, CBrush* /*pBrush1*/,
                      CBrush* /*pBrush2*/, CBrush* /*pBrush3*/, CRect rcView) {
    if (g_pMainDlg != nullptr) g_pMainDlg->DrawView(pDC, rcView);
}

CTintariumDlg::CTintariumDlg(CWnd* pParent)
    : CDialogEx(IDD_TINTARIUM_DIALOG, pParent), m_hIcon(nullptr), m_bViewReady(false),
      m_bLoaded(false), m_nCurLayer(0) {
    g_pMainDlg = this;
    EnsureAppResources();
    m_hIcon = AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
}

CTintariumDlg::~CTintariumDlg() {
    // The view dies with the dialog, but the pointer must not outlive it either.
    if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

void CTintariumDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VIEW, m_view);
    DDX_Control(pDX, IDC_LAYER_LIST, m_layerList);
}

// clang-format off
BEGIN_MESSAGE_MAP(CTintariumDlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_SHOWWINDOW()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_BTN_BROWSE, &CTintariumDlg::OnBnClickedBrowse)
    ON_NOTIFY(LVN_GETDISPINFOW, IDC_LAYER_LIST, &CTintariumDlg::OnGetDispInfoLayerList)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LAYER_LIST, &CTintariumDlg::OnItemChangedLayerList)
    ON_NOTIFY(NM_CLICK, IDC_LAYER_LIST, &CTintariumDlg::OnClickLayerList)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_LAYER_LIST, &CTintariumDlg::OnColumnClickLayerList)
    ON_NOTIFY(NM_DBLCLK, IDC_LAYER_LIST, &CTintariumDlg::OnDblClkLayerList)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()
// clang-format on

BOOL CTintariumDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_layerList.SetExtendedStyle(m_layerList.GetExtendedStyle() | LVS_EX_GRIDLINES |
                                 LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    m_layerList.InsertColumn(0, "   图层   ", LVCFMT_LEFT, -1, -1);
    m_layerList.SetColumnWidth(0, 100);
    // A .prn file dropped on the dialog opens as the browse button would.
    DragAcceptFiles(TRUE);
    return TRUE;
}

void CTintariumDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
    CDialogEx::OnShowWindow(bShow, nStatus);
    if (!bShow) return;
    if (!m_bViewReady) {
        m_bViewReady = true;
        m_view.EnableZoom(false);
        m_view.UpdateCanvas();
        m_view.SetCallbacks(0, DrawViewCallback, nullptr, nullptr, nullptr);
        SetTimer(kOpenDefaultTimer, kOpenDefaultDelayMs, nullptr);
    }
    m_view.SetDirty();
}

void CTintariumDlg::OnTimer(UINT_PTR nIDEvent) {
    KillTimer(nIDEvent);
    if (nIDEvent == kOpenDefaultTimer) LoadPrnFile(m_sStartupFile);
    CDialogEx::OnTimer(nIDEvent);
}

void CTintariumDlg::OnPaint() {
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    DrawIcon(&dc, x, y, m_hIcon);
}

HCURSOR CTintariumDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CTintariumDlg::OnBnClickedBrowse() {
    const CString sFilter = "Quorvanta(*.prn)|*.prn|";
    const CString sExtension = "*.prn";
    CFileDialog fileOpenDlg(TRUE, sExtension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            sFilter, nullptr, 0, TRUE);
    // Only a chosen file goes on: a dialog that failed to run has no path to open.
    if (fileOpenDlg.DoModal() != IDOK) return;
    const CString sPath = fileOpenDlg.GetPathName();
    LoadPrnFile(sPath);
}

void CTintariumDlg::LoadPrnFile(CString sPath) {
    CWaitCursor wait;
    m_bLoaded = false;
    CPrnFile prnFile;
    int nColor = 0;
    int nColorBit = 0;
    int nDpiX = 0;
    int nDpiY = 0;
    // The previous stack, planes and composite stay alive while the next file decodes, and the
    // composite follows: the reader counts both before it allocates anything.
    PrnReadMemory memory;
    memory.nHeldBytes = HeldBytes();
    memory.bComposite = true;
    m_bLoaded = prnFile.Read(sPath, nColor, nColorBit, nDpiX, nDpiY, m_layers, memory);
    if (!m_bLoaded) return;
    m_sPath = sPath;
    m_nColorBit = nColorBit;
    m_nDpiX = nDpiX;
    m_nDpiY = nDpiY;

    m_nCurLayer = 0;
    m_view.SetDirty();
    m_view.Refresh();
    RefreshLayerList(0);
    if (m_layers.size() > 1) BuildComposite(prnFile);
    // An open inspector shows the file the dialog now shows.
    if (InspectorLauncher* pLauncher = GetInspectorLauncher())
        pLauncher->Follow(InspectorRequestFor(kCompositeItem));
}

InspectorRequest CTintariumDlg::InspectorRequestFor(int nRow) const {
    InspectorRequest request;
    request.sPath = m_sPath.GetString();
    request.layers = m_layers;
    request.nColorBit = m_nColorBit;
    request.nDpiX = m_nDpiX;
    request.nDpiY = m_nDpiY;
    request.nRow = nRow;
    // Where the dialog and its list are, for the inspector to open beside them.
    const auto put = [](const CRect& rect, int(&out)[4]) {
        out[0] = rect.left;
        out[1] = rect.top;
        out[2] = rect.Width();
        out[3] = rect.Height();
    };
    CRect rect;
    GetWindowRect(&rect);
    put(rect, request.ownerRect);
    m_layerList.GetWindowRect(&rect);
    put(rect, request.listRect);
    return request;
}

void CTintariumDlg::OnDblClkLayerList(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* pActivate = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    InspectorLauncher* pLauncher = GetInspectorLauncher();
    if (pLauncher == nullptr || !m_bLoaded || m_layers.empty()) return;
    if (pActivate->iItem < 0 || pActivate->iItem >= m_layerList.GetItemCount()) return;
    pLauncher->Open(InspectorRequestFor(pActivate->iItem));
}

void CTintariumDlg::OnDropFiles(HDROP hDropInfo) {
    // The first .prn file of the drop is opened (the view shows one file); others are ignored,
    // as the browse button offers .prn files only.
    const UINT nFiles = DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    CString sPath;
    for (UINT i = 0; i < nFiles && sPath.IsEmpty(); ++i) {
        const CString sCandidate = DragQueryPath(hDropInfo, i);
        const std::string& s = sCandidate.str();
        if (s.size() > 4) {
            std::string sExtension = s.substr(s.size() - 4);
            std::transform(sExtension.begin(), sExtension.end(), sExtension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (sExtension == ".prn") sPath = sCandidate;
        }
    }
    DragFinish(hDropInfo);
    if (!sPath.IsEmpty()) LoadPrnFile(sPath);
}

std::uint64_t CTintariumDlg::HeldBytes() const {
    const auto bytes = [](const cv::Mat& image) {
        return static_cast<std::uint64_t>(image.total()) * image.elemSize();
    };
    std::uint64_t nBytes = bytes(m_composite);
    for (const cv::Mat& layer : m_layers)
        nBytes += bytes(layer);
    for (const cv::Mat& plane : m_rgbPlanes)
        nBytes += bytes(plane);
    if (const InspectorLauncher* pLauncher = GetInspectorLauncher())
        nBytes += pLauncher->HeldBytes();
    return nBytes;
}

void CTintariumDlg::BuildComposite(CPrnFile& prnFile) {
    m_rgbPlanes.clear();
    try {
        if (prnFile.CmykToRgb(m_layers, m_rgbPlanes)) MergePlanes(m_rgbPlanes, m_composite);
    } catch (...) {
        // A composite left from an earlier file must not stand in for this one.
        m_composite.release();
        throw;
    }
}

CRect CTintariumDlg::FitRect(int iw, int ih, const CRect& rcView) {
    const int nW = rcView.Width();
    const int nH = rcView.Height();
    // Both ratios must be finite and non-zero, or the quotients below are undefined.
    if (iw <= 0 || ih <= 0 || nW <= 0 || nH <= 0) return CRect();
    const double sx = static_cast<double>(iw) / static_cast<double>(nW);
    const double sy = static_cast<double>(ih) / static_cast<double>(nH);
    CRect dstRect;
    if (sx >= sy) {
        // ih / sx <= H because sy <= sx: the conversion stays in range.
        const int h = static_cast<int>(ih / sx);
        dstRect.left = 0;
        dstRect.right = rcView.right;
        dstRect.top = (nH - h) / 2;
        dstRect.bottom = nH - dstRect.top;
    } else {
        const int w = static_cast<int>(iw / sy);
        dstRect.top = 0;
        dstRect.bottom = nH;
        dstRect.left = (nW - w) / 2;
        dstRect.right = rcView.right - dstRect.left;
    }
    return dstRect;
}

const cv::Mat* CTintariumDlg::ChosenImage() const {
    if (m_layers.empty()) return nullptr;
    if (m_nCurLayer >= kCompositeItem) {
        // A composite of another size belongs to an earlier file, not to these layers.
        if (m_composite.rows != m_layers[0].rows || m_composite.cols != m_layers[0].cols)
            return nullptr;
        return &m_composite;
    }
    // Rows past the stack (the last row of a two- or three-layer file) show nothing.
    if (m_nCurLayer < 0 || static_cast<std::size_t>(m_nCurLayer) >= m_layers.size()) return nullptr;
    return &m_layers[static_cast<std::size_t>(m_nCurLayer)];
}

void CTintariumDlg::DrawView(CDC* pDC, CRect rcView) {
    if (!m_bLoaded || m_layers.empty()) return;
    const CRect dstRect = FitRect(m_layers[0].cols, m_layers[0].rows, rcView);
    if (dstRect.IsRectEmpty()) return;
    if (const cv::Mat* pImage = ChosenImage()) m_view.DrawImage(pDC, dstRect, *pImage);
}
