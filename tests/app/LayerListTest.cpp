// The layer list: rows per file, their texts, and what a click (or a key) on each row shows.
#include "tests/app/AppTestSupport.h"

#include "platform/qt/dialog/QtDialogTestInput.h"

namespace {

// These are the texts of rows 0 to 4 in order; rows past 4 are expected to have no text.
const char* const kRowTexts[] = {"黑色(K)", "青色(C)", "黄色(Y)", "洋红(M)", "RGB"};

// A file of nLayers uniform layers opened at start-up; layer k holds LayerValue(k).
class LayerListTest : public AppTest {
protected:
    void OpenFileOf(int nLayers, int nCols = 400, int nRows = 300) {
        WritePrnFile("Quorvanta.prn", UniformLayers(nLayers, nCols, nRows));
        ASSERT_TRUE(m_dlg.Open());
        ASSERT_TRUE(DialogProbe::WaitFor([&] { return m_dlg.Loaded(); }));
    }

    // This is the composite row's colour for a four-layer file whose layers hold 30, 70, 110 and
    // 150.
    static COLORREF Composite() {
        return CompositeColour(LayerValue(0), LayerValue(1), LayerValue(2), LayerValue(3));
    }

    WorkingFolder m_folder;
    DialogProbe m_dlg;
};

struct StackCase {
    const char* name;
    int nLayers;
};

// Names the case in test listings.
void PrintTo(const StackCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerCountTest : public LayerListTest, public testing::WithParamInterface<StackCase> {};

TEST_P(LayerCountTest, ListsTheRowsAndEachClickShowsItsImage) {
    const int nLayers = GetParam().nLayers;
    OpenFileOf(nLayers);
    // A single layer gets only its own row. More layers get one extra row, so 2 layers give 3 rows
    // and 6 give 7.
    const int nRows = nLayers > 1 ? nLayers + 1 : nLayers;
    ASSERT_EQ(m_dlg.List().GetItemCount(), nRows);
    EXPECT_EQ(m_dlg.ViewCentre(), Grey(LayerValue(0)));

    for (int nRow = 0; nRow < nRows; ++nRow) {
        SCOPED_TRACE("row " + std::to_string(nRow));
        EXPECT_EQ(QtDialogTestInput::ListCellText(&m_dlg.List(), nRow, 0),
                  nRow < 5 ? kRowTexts[nRow] : "");
        m_dlg.ClickRow(nRow);
        EXPECT_EQ(m_dlg.CurLayer(), nRow);
        EXPECT_EQ(m_dlg.SelectedRows(), std::vector<int>{nRow}) << "the click selects the row";
        // Worked cases: with 2 layers, row 2 shows the background; with 3 layers, row 3 does. With
        // 6 layers, rows 4, 5 and 6 all show the composite, and rows 0 to 3 show greys 30, 70, 110
        // and 150.
        COLORREF expected = kBackground; // a row past the stack shows nothing
        if (nRow >= 4)
            expected = Composite();
        else if (nRow < nLayers)
            expected = Grey(LayerValue(nRow));
        EXPECT_EQ(m_dlg.ViewCentre(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LayerCountTest,
                         testing::Values(StackCase{"OneLayer", 1}, StackCase{"TwoLayers", 2},
                                         StackCase{"ThreeLayers", 3}, StackCase{"FourLayers", 4},
                                         StackCase{"SixLayers", 6}),
                         [](const testing::TestParamInfo<StackCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LayerListTest, TheKeyboardMovesTheSelectionButNotTheView) {
    OpenFileOf(4);
    m_dlg.ClickRow(1);
    ASSERT_EQ(m_dlg.ViewCentre(), Grey(LayerValue(1)));

    // The arrow key moves the selection to row 2, but CurLayer and the picture stay on row 1; only
    // a click changes what is shown.
    m_dlg.PressListKey(VK_DOWN);
    EXPECT_EQ(m_dlg.SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(m_dlg.CurLayer(), 1);
    EXPECT_EQ(m_dlg.ViewCentre(), Grey(LayerValue(1)));
    // This forces a redraw, so the check reads a newly painted view rather than the earlier
    // picture.
    m_dlg.View().SetDirty();
    m_dlg.View().Refresh();
    EXPECT_EQ(m_dlg.ViewCentre(), Grey(LayerValue(1))) << "a redraw still shows the clicked row";
}

TEST_F(LayerListTest, AClickBelowTheLastRowDoesNothing) {
    OpenFileOf(4);
    m_dlg.ClickRow(3);
    ASSERT_EQ(m_dlg.ViewCentre(), Grey(LayerValue(3)));

    CRect rcLast;
    // Row 4 is the last of five rows. The point 10 pixels under it must lie in the list's client
    // area and hit no row, or the click would prove nothing.
    ASSERT_TRUE(m_dlg.List().GetItemRect(4, &rcLast, LVIR_BOUNDS));
    CRect rcClient;
    m_dlg.List().GetClientRect(&rcClient);
    const CPoint below(rcLast.left + 20, rcLast.bottom + 10);
    ASSERT_TRUE(rcClient.PtInRect(below)) << "the list has room below its rows";
    ASSERT_EQ(m_dlg.List().HitTest(below), -1);

    m_dlg.ClickList(below);
    EXPECT_EQ(m_dlg.CurLayer(), 3);
    EXPECT_EQ(m_dlg.ViewCentre(), Grey(LayerValue(3)));
}

TEST_F(LayerListTest, ANewFileSelectsOnlyItsFirstRow) {
    OpenFileOf(4);
    m_dlg.ClickRow(3);
    WritePrnFile(m_folder.File("next.prn"), UniformLayers(6, 200, 100));
    // Six layers give 7 rows, and the earlier selection of row 3 must not remain next to row 0.
    m_dlg.LoadPrnFile(m_folder.File("next.prn"));
    EXPECT_EQ(m_dlg.List().GetItemCount(), 7);
    EXPECT_EQ(m_dlg.SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(m_dlg.CurLayer(), 0);
    EXPECT_EQ(m_dlg.ViewCentre(), Grey(LayerValue(0)));
}

TEST_F(LayerListTest, AnEmptyStackSuppliesNoText) {
    WriteHeaderOnlyFile("Quorvanta.prn", 0, 100, 100);
    ASSERT_TRUE(m_dlg.Open());
    ASSERT_TRUE(DialogProbe::WaitFor([&] { return m_dlg.Loaded(); }));
    EXPECT_EQ(m_dlg.List().GetItemCount(), 0);
    // With no layers there are no rows, and a request for row 0 gets no text back.
    EXPECT_EQ(m_dlg.RowText(0), "?");
}

TEST_F(LayerListTest, RowTextsAreCutToTheBufferTheListGives) {
    OpenFileOf(4);
    // The fourth slot lies past the stated capacity of 3 and must still read 'x' afterwards.
    wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
    NMLVDISPINFO dispInfo{};
    dispInfo.hdr.hwndFrom = m_dlg.List().GetSafeHwnd();
    dispInfo.hdr.idFrom = IDC_LAYER_LIST;
    dispInfo.hdr.code = LVN_GETDISPINFOW;
    dispInfo.item.mask = LVIF_TEXT | LVIF_IMAGE;
    dispInfo.item.iItem = 1;
    dispInfo.item.state = 0x2000;
    dispInfo.item.pszText = buffer;
    // A capacity of 3 holds the row's first two characters plus the terminator.
    dispInfo.item.cchTextMax = 3;
    LRESULT nResult = -1;
    nResult = m_dlg.SendMessage(WM_NOTIFY, IDC_LAYER_LIST, reinterpret_cast<LPARAM>(&dispInfo));
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(std::wstring(buffer, 3), std::wstring(L"青色") + L'\0');
    EXPECT_EQ(buffer[3], L'x') << "nothing is written past the stated capacity";
    // The handler adds LVIF_STATE to the mask and sets stateMask to the state-image bits, and it
    // leaves the state value passed in unchanged.
    EXPECT_EQ(dispInfo.item.mask, LVIF_TEXT | LVIF_IMAGE | LVIF_STATE);
    EXPECT_EQ(dispInfo.item.stateMask, LVIS_STATEIMAGEMASK);
    EXPECT_EQ(dispInfo.item.state, 0x2000u);
}

} // namespace
