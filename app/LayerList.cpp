// The layer list of the main dialog: a virtual list whose rows name the layers of the open file
// and, for more than one layer, the composite; a click on a row chooses what the view shows.
#include "app/TintariumDlg.h"

#include <algorithm>
#include <string>

namespace {

// Row texts by index alone: the ink names, then the composite.
const char* const kItemTexts[] = {"黑色(K)", "青色(C)", "黄色(Y)", "洋红(M)", "RGB"};

constexpr UINT kSelectedAndFocused = LVIS_SELECTED | LVIS_FOCUSED;

// Copies text into a buffer of nCapacity wide characters, cut short if need be, always ended.
void CopyToBuffer(const std::wstring& sText, wchar_t* pszBuffer, int nCapacity) {
    if (pszBuffer == nullptr || nCapacity <= 0) return;
    const std::size_t nCopy = std::min(sText.size(), static_cast<std::size_t>(nCapacity) - 1);
    std::copy_n(sText.data(), nCopy, pszBuffer);
    pszBuffer[nCopy] = L'\0';
}

} // namespace

int CTintariumDlg::LayerItemCount(std::size_t nLayers) {
    return static_cast<int>(nLayers > 1 ? nLayers + 1 : nLayers);
}

CString CTintariumDlg::LayerItemText(int nItem) {
    if (nItem < 0 || nItem >= static_cast<int>(std::size(kItemTexts))) return CString();
    return CString(kItemTexts[nItem]);
}

void CTintariumDlg::RefreshLayerList(std::int32_t nSel) {
    m_layerList.SetItemCountEx(LayerItemCount(m_layers.size()), 0);
    if (nSel < 0 || nSel >= m_layerList.GetItemCount()) return;
    // Rows highlighted for an earlier file would no longer match what the view shows.
    for (int nItem = 0; nItem < m_layerList.GetItemCount(); ++nItem) {
        if (nItem != nSel && (m_layerList.GetItemState(nItem, LVIS_SELECTED) & LVIS_SELECTED))
            m_layerList.SetItemState(nItem, 0, LVIS_SELECTED);
    }
    m_layerList.EnsureVisible(nSel, FALSE);
    m_layerList.SetItemState(nSel, kSelectedAndFocused, kSelectedAndFocused);
}

void CTintariumDlg::OnGetDispInfoLayerList(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFO*>(pNMHDR)->item;
    if (item.iItem < 0 || m_layers.empty()) return;
    if (item.mask & LVIF_TEXT) {
        CString sText;
        if (item.iSubItem == 0) sText = LayerItemText(item.iItem);
        CopyToBuffer(sText.Wide(), item.pszText, item.cchTextMax);
    }
    if (item.mask & LVIF_IMAGE) {
        item.mask |= LVIF_STATE;
        item.stateMask = LVIS_STATEIMAGEMASK;
    }
}

void CTintariumDlg::OnClickLayerList(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    *pResult = 0;
    CPoint point;
    if (!GetCursorPos(&point)) return; // no position, no row
    m_layerList.ScreenToClient(&point);
    UINT nFlag = 0;
    const int nItem = m_layerList.HitTest(point, &nFlag);
    if (nItem < 0) return;
    m_layerList.SetItemCountEx(LayerItemCount(m_layers.size()), 0);
    m_layerList.EnsureVisible(nItem, FALSE);
    m_nCurLayer = nItem;
    m_view.SetDirty();
    m_view.Refresh();
}

void CTintariumDlg::OnItemChangedLayerList(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const NMLISTVIEW* pNMLV = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if (pNMLV->iItem >= 0) UpdateData(FALSE);
}

void CTintariumDlg::OnColumnClickLayerList(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const NMLISTVIEW* pNMLV = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if (m_layerList.GetItemCount() >= 1 && pNMLV->iSubItem == 0)
        m_layerList.SetItemCountEx(LayerItemCount(m_layers.size()), 0);
}
