#pragma once
// The notifications a list view sends to its parent (WM_NOTIFY through the parent's message
// map). Used by the screen side of the list view.
#include "platform/CString.h"
#include "platform/dialog/ListViewTypes.h"

// What the owner supplied for an item.
struct ListItemDisplay {
    CString text;
    bool bHasStateImage = false;
    UINT nStateImage = 0; // 0 none, 1 unchecked, 2 checked
};

// Asks the parent for an item's text (LVIF_TEXT) or state image (LVIF_IMAGE | LVIF_STATE);
// nState is the item's current state.
ListItemDisplay RequestItemDisplay(HWND hList, int nItem, int nSubItem, UINT nMask, UINT nState);
// LVN_ITEMCHANGED for one item (nItem -1: for all items).
void NotifyItemChanged(HWND hList, int nItem, UINT nNewState, UINT nOldState);
// NM_CLICK with the item under the click (-1 for none) and the point in client coordinates.
void NotifyClick(HWND hList, int nItem, int nSubItem, CPoint ptClient, UINT nKeyFlags);
// NM_DBLCLK, as NM_CLICK, for a double click of the left button.
void NotifyDoubleClick(HWND hList, int nItem, int nSubItem, CPoint ptClient, UINT nKeyFlags);
// LVN_COLUMNCLICK for the column.
void NotifyColumnClick(HWND hList, int nColumn);
