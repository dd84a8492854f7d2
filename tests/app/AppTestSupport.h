#pragma once
// Helpers for the main-dialog tests: a scratch working folder, ".prn" files made with the
// writer, recorders for message boxes and file dialogs, and a dialog that runs modally while a
// test script drives it with real input from inside its own event loop.
#include "app/TintariumDlg.h"
#include "platform/MessageRecorder.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtTestInput.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Writes the layers (8-bit, one size) as a ".prn" file at nColorBit bits per dot.
void WritePrnFile(const std::string& path, const std::vector<cv::Mat>& layers,
                  unsigned nColorBit = 8);
// nCount uniform layers of nCols x nRows dots; layer k holds LayerValue(k).
std::vector<cv::Mat> UniformLayers(int nCount, int nCols, int nRows);
// The distinct value of uniform layer k.
constexpr int LayerValue(int k) {
    return 30 + 40 * k;
}
// Writes a bare header (no raster) declaring nColor layers of nWidth x nHeight at 8 bits.
void WriteHeaderOnlyFile(const std::string& path, std::uint32_t nColor, std::uint32_t nWidth,
                         std::uint32_t nHeight);

// The composite colour of one dot of inks c, m, y, k (0..255) as the ink model computes it.
COLORREF CompositeColour(int c, int m, int y, int k);
// The rectangle an iw x ih image fills in a W x H view: the whole width centred vertically, or
// the whole height centred horizontally, keeping the aspect ratio.
CRect ExpectedFit(int iw, int ih, int W, int H);

// Answers file dialogs with a fixed path (or a cancel) and records what they asked.
class FileDialogRecorder {
public:
    explicit FileDialogRecorder(std::optional<std::string> answer);
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;
    int Calls() const { return m_nCalls; }
    const std::string& LastFilter() const { return m_sLastFilter; }
    bool LastWasOpen() const { return m_bLastWasOpen; }

private:
    std::optional<std::string> m_answer;
    int m_nCalls = 0;
    std::string m_sLastFilter;
    bool m_bLastWasOpen = false;
};

// The main dialog as a test drives it: created modeless (Open) or run modally with a script
// that a timer starts inside the modal loop (RunModal); gives the tests its state and real input.
class DialogProbe : public CTintariumDlg {
public:
    using Script = std::function<void(DialogProbe&)>;
    DialogProbe() = default;
    ~DialogProbe() override;

    // Creates the dialog modeless from its template; it shows itself and starts as the program
    // does. False when it could not be made.
    bool Open();
    // Runs the dialog modally; the script runs about 10 ms after start-up, inside the modal
    // loop. Returns DoModal's result.
    INT_PTR RunModal(Script script);

    PlatformUI& View() { return m_view; }
    CListCtrl& List() { return m_layerList; }
    int CurLayer() const { return m_nCurLayer; }
    const bool& Loaded() const { return m_bLoaded; }
    const std::vector<cv::Mat>& Layers() const { return m_layers; }
    const cv::Mat& Composite() const { return m_composite; }
    std::optional<std::chrono::steady_clock::time_point> FirstShown() const { return m_firstShown; }

    // The view's client size; the viewport the paint callback receives is (0, 0) and this size.
    CSize ViewSize() const;
    // A pixel of the view as the screen shows it (client coordinates).
    COLORREF ViewPixel(int x, int y);
    COLORREF ViewCentre();
    // The text the dialog puts in a list row's buffer when asked through a real
    // LVN_GETDISPINFOW; "?" when it supplies nothing.
    std::string RowText(int nItem);
    // A client point inside row nItem of the list; nothing when the row is not shown.
    std::optional<CPoint> RowPoint(int nItem);
    // The rows that are selected, in order.
    std::vector<int> SelectedRows() const;
    // A real mouse click (cursor moved there, press and release) at a list client point.
    void ClickList(CPoint client);
    // Clicks the middle of row nItem; fails the test when the row is not shown.
    void ClickRow(int nItem);
    // Clicks the browse button.
    void ClickBrowse();
    // A real key press and release with the list focused.
    void PressListKey(int vKey);
    // Runs the event loop until cond holds or ms pass; returns cond().
    static bool WaitFor(const std::function<bool()>& cond, int ms = 3000);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

private:
    Script m_script;
    std::optional<std::chrono::steady_clock::time_point> m_firstShown;
};

// Starts Qt (offscreen in the test environment) once per test program.
class AppTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static constexpr COLORREF kBackground = RGB(19, 27, 38);
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static COLORREF Grey(int v) {
        return RGB(static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v));
    }
};
