/*
 * Builds the WM_NOTIFY records a list view sends to its parent, and delivers them synchronously
 * through one helper that fills the shared header. RequestItemDisplay is the two-way case. It
 * lends the parent a stack buffer, then reads back either that buffer or a pointer the parent put
 * in its place, and decodes the state image. The other functions only report events and ignore the
 * reply.
 */
#include "platform/dialog/ListViewNotify.h"

#include "platform/window/NativeWindow.h"
#include "platform/window/WindowFunctions.h"

#include <array>
#include <string>

namespace {

// The text buffer offered to the owner, as the list's own buffer is.
constexpr int kTextMax = 260;
// The longest text read from a buffer the owner supplies itself.
constexpr std::size_t kOwnerTextMax = 1024;

LRESULT SendToParent(HWND hList, NMHDR& header, UINT code) {
    // Sends nothing and returns 0 when the list is gone or closing, or has no live parent; idFrom
    // and wParam both carry the control's identifier.
    if (!IsWindow(hList) || hList->IsDestroying() || !IsWindow(hList->Parent())) return 0;
    header.hwndFrom = hList;
    header.idFrom = hList->Id();
    header.code = code;
    return SendMessage(hList->Parent(), WM_NOTIFY, static_cast<WPARAM>(hList->Id()),
                       reinterpret_cast<LPARAM>(&header));
}

} // namespace

ListItemDisplay RequestItemDisplay(HWND hList, int nItem, int nSubItem, UINT nMask, UINT nState) {
    std::array<wchar_t, kTextMax + 1> buffer{};
    NMLVDISPINFOW info;
    info.item.mask = nMask;
    info.item.iItem = nItem;
    info.item.iSubItem = nSubItem;
    info.item.state = nState;
    // Only the state-image bits are requested, so the parent reports a checkbox state and nothing
    // else; without LVIF_STATE nothing is requested.
    info.item.stateMask = (nMask & LVIF_STATE) != 0 ? LVIS_STATEIMAGEMASK : 0;
    info.item.pszText = buffer.data();
    info.item.cchTextMax = kTextMax;
    // The reply is ignored: what counts is what the parent wrote into info.
    SendToParent(hList, info.hdr, LVN_GETDISPINFOW);

    ListItemDisplay display;
    if ((nMask & LVIF_TEXT) != 0 && info.item.pszText != nullptr) {
        if (info.item.pszText == buffer.data()) {
            // The owner may fill the whole buffer: its last character always ends the text.
            buffer[kTextMax - 1] = L'\0';
            display.text = CString(buffer.data());
        } else {
            // A pointer the owner supplies itself is read only up to kOwnerTextMax characters, so
            // longer or unterminated text is cut at 1024.
            std::size_t nLength = 0;
            while (nLength < kOwnerTextMax && info.item.pszText[nLength] != L'\0')
                ++nLength;
            const std::wstring text(info.item.pszText, nLength);
            display.text = CString(text.c_str());
        }
    }
    // The mask and stateMask are read as the parent left them, so a parent that clears either one
    // leaves bHasStateImage false.
    if ((info.item.mask & LVIF_STATE) != 0 && (info.item.stateMask & LVIS_STATEIMAGEMASK) != 0) {
        display.bHasStateImage = true;
        // For example a state of 0x2000 gives image 2, checked.
        display.nStateImage = (info.item.state & LVIS_STATEIMAGEMASK) >> 12;
    }
    return display;
}

void NotifyItemChanged(HWND hList, int nItem, UINT nNewState, UINT nOldState) {
    NMLISTVIEW record;
    record.iItem = nItem;
    record.iSubItem = 0;
    record.uNewState = nNewState;
    record.uOldState = nOldState;
    // Only the state fields of the record carry news.
    record.uChanged = LVIF_STATE;
    SendToParent(hList, record.hdr, LVN_ITEMCHANGED);
}

void NotifyClick(HWND hList, int nItem, int nSubItem, CPoint ptClient, UINT nKeyFlags) {
    NMITEMACTIVATE record;
    record.iItem = nItem;
    record.iSubItem = nSubItem;
    record.ptAction = ptClient;
    record.uKeyFlags = nKeyFlags;
    SendToParent(hList, record.hdr, NM_CLICK);
}

void NotifyDoubleClick(HWND hList, int nItem, int nSubItem, CPoint ptClient, UINT nKeyFlags) {
    NMITEMACTIVATE record;
    record.iItem = nItem;
    record.iSubItem = nSubItem;
    record.ptAction = ptClient;
    record.uKeyFlags = nKeyFlags;
    SendToParent(hList, record.hdr, NM_DBLCLK);
}

void NotifyColumnClick(HWND hList, int nColumn) {
    NMLISTVIEW record;
    // A column click concerns no row; the column travels in iSubItem.
    record.iItem = -1;
    record.iSubItem = nColumn;
    SendToParent(hList, record.hdr, LVN_COLUMNCLICK);
}
