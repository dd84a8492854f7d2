/*
 * Turns MFC-style constructor arguments into a FileDialogRequest and hands it to one process-wide
 * presenter function that returns the chosen path or nothing. The constructor normalises the
 * extension and parses the filter once. DoModal clears the old path, asks the presenter and keeps
 * only a non-empty answer, so replacing the presenter affects every later DoModal.
 */
#include "platform/dialog/CFileDialog.h"

#include "platform/window/CWnd.h"

#include <string>
#include <string_view>
#include <utility>

namespace {

// Without a screen nobody can choose: the dialog is cancelled.
std::optional<CString> CancelledByDefault(const FileDialogRequest&) {
    return std::nullopt;
}

FileDialogPresenter& Presenter() {
    static FileDialogPresenter presenter = CancelledByDefault;
    return presenter;
}

// "*.prn" and ".prn" name the extension "prn".
CString BareExtension(LPCTSTR lpszDefExt) {
    // A null extension counts as empty, and only one prefix is removed: "..prn" becomes ".prn".
    std::string_view ext = lpszDefExt != nullptr ? lpszDefExt : "";
    if (ext.substr(0, 2) == "*.")
        ext.remove_prefix(2);
    else if (ext.substr(0, 1) == ".")
        ext.remove_prefix(1);
    return CString(ext);
}

} // namespace

FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter) {
    // Calling an empty std::function throws, so an empty one is swapped for the cancelling
    // default; the caller still gets the previous presenter back.
    if (!presenter) presenter = CancelledByDefault;
    return std::exchange(Presenter(), std::move(presenter));
}

std::vector<FileDialogFilter> ParseFileFilter(const CString& filter) {
    std::vector<std::string> parts;
    const std::string& text = filter.str();
    std::size_t start = 0;
    // A trailing '|' ends the loop without adding an empty part, so "A|*.a|" yields exactly two
    // parts.
    while (start < text.size()) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileDialogFilter> filters;
    // Parts pair up as name and patterns, and an odd last part is ignored. For
    // "Text|*.txt|Bad||All|*.*" the pair (Bad, empty) is dropped, leaving Text and All.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break; // "||" ends the list
        if (!parts[i + 1].empty()) filters.push_back({CString(parts[i]), CString(parts[i + 1])});
    }
    return filters;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD /*dwSize*/,
                         BOOL /*bVistaStyle*/) {
    // dwSize and bVistaStyle are ignored, and a null parent gives a null hParent.
    m_request.bOpen = bOpenFileDialog != FALSE;
    m_request.defaultExtension = BareExtension(lpszDefExt);
    m_request.fileName = CString(lpszFileName);
    m_request.dwFlags = dwFlags;
    m_request.filters = ParseFileFilter(CString(lpszFilter));
    m_request.hParent = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
}

INT_PTR CFileDialog::DoModal() {
    // Cleared first so a cancel leaves GetPathName empty rather than holding the earlier choice.
    m_strPathName.Empty();
    const std::optional<CString> chosen = Presenter()(m_request);
    if (!chosen || chosen->IsEmpty()) return IDCANCEL;
    m_strPathName = *chosen;
    return IDOK;
}

CString CFileDialog::GetPathName() const {
    return m_strPathName;
}

CString CFileDialog::GetFileName() const {
    // Only '/' separates folders: "/tmp/a.prn" gives "a.prn", a path without '/' comes back whole,
    // and a trailing '/' gives an empty name.
    const std::string& path = m_strPathName.str();
    const std::size_t slash = path.find_last_of('/');
    return CString(slash == std::string::npos ? path : path.substr(slash + 1));
}
