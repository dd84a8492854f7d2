#pragma once
// The file-open and file-save dialogs. What the user sees comes from a replaceable presenter:
// a real dialog in the viewer, a scripted answer in tests (by default: cancelled).
#include "platform/CString.h"
#include "platform/dialog/DialogTypes.h"
#include "platform/window/WindowTypes.h"

#include <functional>
#include <optional>
#include <vector>

class CWnd;

// One entry of a filter: the name shown and its patterns separated by ';' ("*.prn").
struct FileDialogFilter {
    CString name;
    CString patterns;
    bool operator==(const FileDialogFilter&) const = default;
};

struct FileDialogRequest {
    bool bOpen = true;
    CString defaultExtension; // without the leading "*." or "."
    CString fileName;         // initial file name (may hold a folder)
    DWORD dwFlags = 0;
    std::vector<FileDialogFilter> filters;
    HWND hParent = nullptr;
};

// The full path the user chose, or nothing when cancelled.
using FileDialogPresenter = std::function<std::optional<CString>(const FileDialogRequest&)>;
// Installs a presenter and returns the previous one; an empty one restores the default.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter);

// Splits "Name|patterns|Name|patterns|" into its entries; an entry without patterns is dropped.
std::vector<FileDialogFilter> ParseFileFilter(const CString& filter);

class CFileDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr, DWORD dwSize = 0,
                         BOOL bVistaStyle = TRUE);
    virtual ~CFileDialog() = default;

    // IDOK when the user chose a file, IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    // The full path chosen; empty before DoModal or after a cancel.
    CString GetPathName() const;
    // The chosen file's name without its folder.
    CString GetFileName() const;

    const FileDialogRequest& Request() const { return m_request; }

private:
    FileDialogRequest m_request;
    CString m_strPathName;
};
