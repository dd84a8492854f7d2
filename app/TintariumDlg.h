#pragma once
// The main dialog: the browse button, the image view and the layer list; it owns the layers of
// the open file, their colour planes and the composite, and draws the chosen one fitted to the
// view.
#include "app/resource.h"
#include "platform/dialog/Afx.h"
#include "view/PlatformUI.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

class CPrnFile;
struct InspectorRequest;

class CTintariumDlg : public CDialogEx {
public:
    explicit CTintariumDlg(CWnd* pParent = nullptr);
    ~CTintariumDlg() override;
    CTintariumDlg(const CTintariumDlg&) = delete;
    CTintariumDlg& operator=(const CTintariumDlg&) = delete;

    enum { IDD = IDD_TINTARIUM_DIALOG };

    // The file opened at start-up when the command line names none, relative to the current
    // folder.
    static constexpr const char* kDefaultFile = "Quorvanta.prn";
    // The file the one-shot timer opens after the first show.
    CString m_sStartupFile = kDefaultFile;

    // Opens the file and, when it reads, shows its layer 0, lists its layers and builds the
    // composite; on failure the reader has told the user and the view draws nothing.
    void LoadPrnFile(CString sPath);
    // Draws the chosen layer (or the composite) into rcView, fitted with its aspect ratio kept.
    void DrawView(CDC* pDC, CRect rcView);
    // Sets the list's item count for the current layers and selects and focuses item nSel.
    void RefreshLayerList(std::int32_t nSel);

    // The rectangle an image of iw x ih dots fills inside a view of W x H pixels at (0, 0):
    // the whole width centred vertically, or the whole height centred horizontally. Empty when
    // either size is empty.
    static CRect FitRect(int iw, int ih, const CRect& rcView);
    // Rows of the layer list for a stack of nLayers layers (one more for the composite).
    static int LayerItemCount(std::size_t nLayers);
    // The text of a layer-list row; empty beyond the named rows.
    static CString LayerItemText(int nItem);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBnClickedBrowse();
    afx_msg void OnGetDispInfoLayerList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChangedLayerList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnClickLayerList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnClickLayerList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClkLayerList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    DECLARE_MESSAGE_MAP()

    HICON m_hIcon;
    bool m_bViewReady;
    bool m_bLoaded;
    PlatformUI m_view;
    cv::Mat m_composite;
    std::vector<cv::Mat> m_layers;
    std::vector<cv::Mat> m_rgbPlanes;
    CListCtrl m_layerList;
    std::int32_t m_nCurLayer;
    // The open file as the reader described it, for the inspector.
    CString m_sPath;
    int m_nColorBit = 8;
    int m_nDpiX = 0;
    int m_nDpiY = 0;

private:
    // Replaces the composite from the planes of the current stack (four or more layers).
    void BuildComposite(CPrnFile& prnFile);
    // The bytes of the layers, planes and composite the dialog holds now.
    std::uint64_t HeldBytes() const;
    // The image the view shows for m_nCurLayer, or null when that row names nothing to draw.
    const cv::Mat* ChosenImage() const;
    // What the inspector needs to show the open file at a layer-list row.
    InspectorRequest InspectorRequestFor(int nRow) const;
};

// The view's paint callback: hands the canvas DC and the viewport to the main dialog.
void DrawViewCallback(CDC* pDC, CPen* pPen1, CPen* pPen2, CBrush* pBrush1, CBrush* pBrush2,
                      CBrush* pBrush3, CRect rcView);
