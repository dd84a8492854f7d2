// The owner-data list view: rows asked of the owner on demand, selection by mouse and keyboard,
// the notifications and their records, hit testing, item count changes and scrolling.
#include "TestDialog.h"

#include "platform/qt/QtPlatform.h"
#include "platform/qt/dialog/QtDialogTestInput.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace QtDialogTestInput;

class ListCtrlTest : public ::testing::Test {
protected:
    // Builds a fresh dialog whose list has nItems owner-data rows and lets Qt settle. Calling Open
    // again replaces the dialog, and the unique_ptr destroys the previous one.
    void Open(int nItems) {
        RegisterTestTemplates();
        m_pDlg = std::make_unique<TestDialog>(IDD_TEST_DIALOG, nItems);
        ASSERT_TRUE(m_pDlg->Create(IDD_TEST_DIALOG));
        PumpEvents(30);
    }
    void SetUp() override { Open(5); }

    CListCtrl& List() { return m_pDlg->m_list; }
    // Returns a point 10 pixels in from the row's left edge, halfway down the row. For bounds (0,
    // 20, 300, 40), that is (10, 30).
    CPoint CentreOf(int nItem) {
        CRect rc;
        EXPECT_TRUE(List().GetItemRect(nItem, &rc, LVIR_BOUNDS));
        return CPoint(rc.left + 10, (rc.top + rc.bottom) / 2);
    }
    bool Selected(int nItem) { return List().GetItemState(nItem, LVIS_SELECTED) != 0; }
    // Empties every record the dialog keeps, so each assertion sees only what the step under test
    // caused.
    void ClearRecords() {
        m_pDlg->m_requestedItems.clear();
        m_pDlg->m_itemChanges.clear();
        m_pDlg->m_clicks.clear();
        m_pDlg->m_clickHits.clear();
        m_pDlg->m_columnClicks.clear();
    }

    std::unique_ptr<TestDialog> m_pDlg;
};

TEST_F(ListCtrlTest, ItemCountAndOwnerTexts) {
    EXPECT_EQ(List().GetItemCount(), 5);
    // The list stores no texts of its own. The cell text is asked of the owner, which answers "行
    // 3" for row 3.
    EXPECT_EQ(ListCellText(&List(), 3, 0), "行 3");
    EXPECT_EQ(List().GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(List().SetItemCountEx(2));
    EXPECT_EQ(List().GetItemCount(), 2);
    // A negative count is refused and the previous count of 2 stays.
    EXPECT_FALSE(List().SetItemCountEx(-1));
    EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(ListCtrlTest, OnlyRowsOnScreenAreRequested) {
    // Replaces the five-row dialog. The records are then cleared so that only the repaint that
    // follows is counted.
    Open(100000);
    ClearRecords();
    List().Invalidate();
    List().SetItemCountEx(100000, 0);
    PumpEvents(50);
    const std::vector<int>& requested = m_pDlg->m_requestedItems;
    ASSERT_FALSE(requested.empty());
    EXPECT_NE(std::find(requested.begin(), requested.end(), 0), requested.end());
    // Out of 100000 rows, only rows near the top, all below 100 and including row 0, may be asked
    // of the owner.
    EXPECT_LT(*std::max_element(requested.begin(), requested.end()), 100);
}

TEST_F(ListCtrlTest, ClickOnRowSelectsItAndSendsClick) {
    ClearRecords();
    ASSERT_TRUE(Click(&List(), CentreOf(2)));
    EXPECT_TRUE(Selected(2));
    EXPECT_NE(List().GetItemState(2, LVIS_FOCUSED), 0u);
    // One click record for row 2, carrying the list's ID and window in its header, with the hit
    // test also giving 2. Among the item changes, one must take row 2 from unselected to selected
    // with LVIF_STATE.
    ASSERT_EQ(m_pDlg->m_clicks.size(), 1u);
    EXPECT_EQ(m_pDlg->m_clicks[0].iItem, 2);
    EXPECT_EQ(m_pDlg->m_clicks[0].hdr.idFrom, IDC_TEST_LIST);
    EXPECT_EQ(m_pDlg->m_clicks[0].hdr.hwndFrom, List().GetSafeHwnd());
    EXPECT_EQ(m_pDlg->m_clickHits, std::vector<int>{2});
    const auto& changes = m_pDlg->m_itemChanges;
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [](const NMLISTVIEW& change) {
        return change.iItem == 2 && (change.uNewState & LVIS_SELECTED) != 0 &&
               (change.uOldState & LVIS_SELECTED) == 0 && change.uChanged == LVIF_STATE;
    }));
}

TEST_F(ListCtrlTest, ClickBelowTheLastRowHitsNothing) {
    CRect rcLast;
    ASSERT_TRUE(List().GetItemRect(4, &rcLast, LVIR_BOUNDS));
    // Eight pixels below the last row but still inside the client area, so the point hits empty
    // list space rather than missing the list.
    const CPoint below(rcLast.left + 10, rcLast.bottom + 8);
    CRect rcClient;
    List().GetClientRect(&rcClient);
    ASSERT_TRUE(rcClient.PtInRect(below));
    UINT nFlags = 0;
    EXPECT_EQ(List().HitTest(below, &nFlags), -1);
    EXPECT_EQ(nFlags, LVHT_NOWHERE);
    EXPECT_EQ(List().HitTest(CentreOf(4)), 4);
    ClearRecords();
    // A click on empty space still produces one click record, with item -1, and leaves every row
    // unselected.
    ASSERT_TRUE(Click(&List(), below));
    ASSERT_EQ(m_pDlg->m_clicks.size(), 1u);
    EXPECT_EQ(m_pDlg->m_clicks[0].iItem, -1);
    EXPECT_EQ(m_pDlg->m_clickHits, std::vector<int>{-1});
    for (int nItem = 0; nItem < 5; ++nItem)
        EXPECT_FALSE(Selected(nItem));
}

TEST_F(ListCtrlTest, ArrowKeysMoveTheSelectionWithoutClicks) {
    ASSERT_TRUE(List().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    ClearRecords();
    // Down moves both selection and focus from row 0 to row 1 and sends item changes for both
    // rows. It produces no click record.
    ASSERT_TRUE(PressKey(&List(), VK_DOWN));
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(0));
    EXPECT_NE(List().GetItemState(1, LVIS_FOCUSED), 0u);
    EXPECT_TRUE(m_pDlg->m_clicks.empty());
    const auto& changes = m_pDlg->m_itemChanges;
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [](const NMLISTVIEW& change) {
        return change.iItem == 1 && (change.uNewState & LVIS_SELECTED) != 0;
    }));
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [](const NMLISTVIEW& change) {
        return change.iItem == 0 && (change.uOldState & LVIS_SELECTED) != 0 &&
               (change.uNewState & LVIS_SELECTED) == 0;
    }));
}

TEST_F(ListCtrlTest, HeaderClickReportsTheColumn) {
    CRect rcFirst;
    ASSERT_TRUE(List().GetItemRect(0, &rcFirst, LVIR_BOUNDS));
    ASSERT_GT(rcFirst.top, 4);
    // Half the first row's top lies inside the header, given that top is above 4. For a top of 24,
    // the point is at y = 13. The header is not a row, so HitTest gives -1.
    const CPoint onHeader(rcFirst.left + 10, rcFirst.top / 2 + 1);
    EXPECT_EQ(List().HitTest(onHeader), -1);
    ClearRecords();
    ASSERT_TRUE(Click(&List(), onHeader));
    // A header click reports column 0 as a column click and never as a row click.
    EXPECT_EQ(m_pDlg->m_columnClicks, std::vector<int>{0});
    EXPECT_TRUE(m_pDlg->m_clicks.empty());
}

TEST_F(ListCtrlTest, ProgramStateChangesAreReported) {
    ClearRecords();
    ASSERT_TRUE(List().SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(List().GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_FALSE(m_pDlg->m_itemChanges.empty());
    // Index 5 is past the last of the five rows, so setting its state fails.
    EXPECT_FALSE(List().SetItemState(5, LVIS_SELECTED, LVIS_SELECTED));
    // Item -1 applies the state to every row, both when setting and when clearing.
    EXPECT_TRUE(List().SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED));
    for (int nItem = 0; nItem < 5; ++nItem)
        EXPECT_TRUE(Selected(nItem));
    EXPECT_TRUE(List().SetItemState(-1, 0, LVIS_SELECTED));
    for (int nItem = 0; nItem < 5; ++nItem)
        EXPECT_FALSE(Selected(nItem));
}

TEST_F(ListCtrlTest, ShrinkingDropsTheSelectionOfRemovedRowsOnly) {
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    // Shrinking to 3 rows removes row 4's selection. Growing back to 5 does not restore it, while
    // row 1 keeps its selection throughout.
    ASSERT_TRUE(List().SetItemCountEx(3, 0));
    EXPECT_TRUE(Selected(1));
    ASSERT_TRUE(List().SetItemCountEx(5, 0));
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(4));
}

TEST_F(ListCtrlTest, EnsureVisibleScrollsTheRowFullyIntoView) {
    Open(1000);
    EXPECT_EQ(List().GetTopIndex(), 0);
    // Scrolling row 500 into view moves the top index past 400. The whole row must then lie inside
    // the client area and be hit near its top edge. Index 1000 is past the last of the 1000 rows,
    // so it fails.
    ASSERT_TRUE(List().EnsureVisible(500, FALSE));
    EXPECT_GT(List().GetTopIndex(), 400);
    CRect rcItem;
    CRect rcClient;
    ASSERT_TRUE(List().GetItemRect(500, &rcItem, LVIR_BOUNDS));
    List().GetClientRect(&rcClient);
    EXPECT_GE(rcItem.top, 0);
    EXPECT_LE(rcItem.bottom, rcClient.bottom);
    EXPECT_EQ(List().HitTest(CPoint(rcItem.left + 5, rcItem.top + 2)), 500);
    EXPECT_FALSE(List().EnsureVisible(1000, FALSE));
}

TEST_F(ListCtrlTest, CheckBoxesShowTheOwnersStateImage) {
    EXPECT_FALSE(ListRowHasCheckBox(&List(), 0, nullptr));
    // The checkbox style alone does not draw a box. A box appears only once the owner supplies a
    // state image: 2 reads as checked and 1 as unchecked.
    List().SetExtendedStyle(List().GetExtendedStyle() | LVS_EX_CHECKBOXES);
    // The owner gives no state image: no box, as with an owner that leaves the state alone.
    EXPECT_FALSE(ListRowHasCheckBox(&List(), 0, nullptr));
    m_pDlg->m_nStateImage = 2;
    bool bChecked = false;
    EXPECT_TRUE(ListRowHasCheckBox(&List(), 0, &bChecked));
    EXPECT_TRUE(bChecked);
    m_pDlg->m_nStateImage = 1;
    EXPECT_TRUE(ListRowHasCheckBox(&List(), 0, &bChecked));
    EXPECT_FALSE(bChecked);
}

// A list control with no window returns its failure value from every call: 0, FALSE, -1 with
// LVHT_NOWHERE, or an empty state.
TEST(ListCtrlWithoutWindowTest, EveryCallFailsHarmlessly) {
    CListCtrl list;
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(list.SetItemCountEx(3));
    EXPECT_EQ(list.InsertColumn(0, "x"), -1);
    UINT nFlags = 0;
    EXPECT_EQ(list.HitTest(CPoint(1, 1), &nFlags), -1);
    EXPECT_EQ(nFlags, LVHT_NOWHERE);
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
    EXPECT_FALSE(list.EnsureVisible(0, FALSE));
}

} // namespace
