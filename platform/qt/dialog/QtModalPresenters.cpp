#include "platform/qt/dialog/QtModalPresenters.h"

#include "platform/dialog/CWinApp.h"
#include "platform/qt/QtNativeWindow.h"
#include "platform/qt/QtWindowPlacement.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowFunctions.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// While a modal box waits for the user, the arrow replaces any busy cursor.
class ArrowCursorScope {
public:
    ArrowCursorScope() : m_bSet(QApplication::overrideCursor() != nullptr) {
        if (m_bSet) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowCursorScope() {
        if (m_bSet) QApplication::restoreOverrideCursor();
    }
    ArrowCursorScope(const ArrowCursorScope&) = delete;
    ArrowCursorScope& operator=(const ArrowCursorScope&) = delete;

private:
    bool m_bSet;
};

QString Title() {
    const CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pszAppName != nullptr && *pApp->m_pszAppName != '\0')
        return QString::fromUtf8(pApp->m_pszAppName);
    return QCoreApplication::applicationName();
}

// A box whose caller names no icon carries a refusal or an error (the program has no other kind
// of message), so it gets the warning icon.
QMessageBox::Icon IconOf(UINT nType) {
    switch (nType & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::Warning;
    }
}

QWidget* OwnerWidget(HWND hParent) {
    if (IsWindow(hParent)) {
        if (QWidget* pWidget = QtNativeWindow::WidgetOf(hParent)) return pWidget->window();
    }
    return QApplication::activeWindow();
}

// The window a message box belongs to: the active one, else the main window (which may not be
// shown yet while it prepares itself); null when there is neither.
QWidget* MessageOwner() {
    if (QWidget* pActive = QApplication::activeWindow()) return pActive;
    const CWnd* pMain = AfxGetMainWnd();
    return pMain != nullptr ? OwnerWidget(pMain->GetSafeHwnd()) : nullptr;
}

// Puts the box's frame at the centre of its owner's frame (the owner's planned place while it is
// still hidden), or of the screen's available area when there is no owner.
void CentreOnOwner(QWidget& box, const QWidget* pOwner) {
    // Before the native window exists, so that the position is taken as the frame's.
    box.adjustSize();
    const QRect area = AvailableScreenArea(pOwner != nullptr ? *pOwner : box);
    const QRect target = pOwner != nullptr ? QRect(pOwner->frameGeometry().topLeft(),
                                                   pOwner->size() + FrameExtraOf(*pOwner))
                                           : area;
    if (!target.isEmpty())
        box.move(CentredFramePosition(target, box.size() + FrameExtraOf(box), area));
}

QStringList PatternsOf(const QString& patterns) {
    return patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

int ShowQtMessageBox(const CString& text, UINT nType) {
    QWidget* pOwner = MessageOwner();
    // A hidden owner does not hold the box: the window manager would tie it to an unmapped window.
    QMessageBox box(IconOf(nType), Title(), QString::fromStdString(text.str()), QMessageBox::Ok,
                    pOwner != nullptr && pOwner->isVisible() ? pOwner : nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    CentreOnOwner(box, pOwner);
    ArrowCursorScope arrow;
    box.exec();
    return IDOK;
}

QStringList QtNameFilters(const std::vector<FileDialogFilter>& filters) {
    QStringList nameFilters;
    for (const FileDialogFilter& filter : filters) {
        const QString name = QString::fromStdString(filter.name.str()).trimmed();
        const QStringList patterns = PatternsOf(QString::fromStdString(filter.patterns.str()));
        const QString joined = patterns.join(QLatin1Char(' '));
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && name.endsWith(QLatin1Char(')'))) {
            const QString shown = name.mid(open + 1, name.size() - open - 2);
            if (shown.split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts) ==
                patterns) {
                nameFilters << name;
                continue;
            }
        }
        nameFilters << QStringLiteral("%1 (%2)").arg(name, joined);
    }
    return nameFilters;
}

std::optional<CString> ShowQtFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(OwnerWidget(request.hParent));
    dialog.setWindowTitle(request.bOpen ? QStringLiteral("打开") : QStringLiteral("另存为"));
    dialog.setAcceptMode(request.bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     request.bOpen || (request.dwFlags & OFN_OVERWRITEPROMPT) == 0);
    const QStringList nameFilters = QtNameFilters(request.filters);
    if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
    if (!request.defaultExtension.IsEmpty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension.str()));
    if (!request.fileName.IsEmpty()) {
        const QString fileName = QString::fromStdString(request.fileName.str());
        if (QFileInfo(fileName).isDir())
            dialog.setDirectory(fileName);
        else
            dialog.selectFile(fileName);
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    ArrowCursorScope arrow;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return CString(QFileInfo(chosen.front()).absoluteFilePath().toStdString());
}
