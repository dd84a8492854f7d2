#include "inspectorwindow/InspectorStartup.h"

#include "inspect/ComparisonFit.h"
#include "inspect/Overview.h"
#include "inspectorwindow/InspectorView.h"
#include "inspectorwindow/InspectorWindow.h"
#include "inspectorwindow/WindowPlacement.h"
#include "platform/CFile.h"
#include "platform/CFileException.h"
#include "platform/MessageBox.h"
#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnMessages.h"
#include "prn/PrnReadMemory.h"
#include "prn/StoredRaster.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>

#include <algorithm>
#include <cstdio>

namespace {

InspectedJob JobOf(const InspectorRequest& request) {
    InspectedJob job;
    job.layers = request.layers;
    job.nColorBit = static_cast<unsigned>(request.nColorBit);
    job.nDpiX = request.nDpiX;
    job.nDpiY = request.nDpiY;
    return job;
}

QRect RectOf(const int (&rect)[4]) {
    return {rect[0], rect[1], rect[2], rect[3]};
}

// A new inspector beside the dialog where there is room, else leaving its list in view.
void PlaceBesideDialog(InspectorWindow& window, const InspectorRequest& request) {
    const QRect owner = RectOf(request.ownerRect);
    if (!owner.isValid()) return;
    const QScreen* pScreen = QGuiApplication::screenAt(owner.center());
    if (pScreen == nullptr) pScreen = window.screen();
    if (pScreen == nullptr) return;
    // The frame's size: the window's plus what the window manager adds around it.
    const QSize frame = window.frameGeometry().size().expandedTo(window.size());
    const QRect placed =
        PlaceBeside(owner, RectOf(request.listRect), frame, pScreen->availableGeometry());
    window.resize(window.size().boundedTo(placed.size()));
    window.move(placed.topLeft());
}

// One inspector window beside the main dialog, made on the first double click and reused.
class Launcher : public InspectorLauncher {
public:
    void Open(const InspectorRequest& request) override {
        if (!Admit(request)) return;
        if (!m_pWindow) {
            InstallInspectorTranslation();
            m_pWindow = new InspectorWindow;
            // Closed means gone: its overview levels are freed with it.
            m_pWindow->setAttribute(Qt::WA_DeleteOnClose);
            PlaceBesideDialog(*m_pWindow, request);
        }
        m_pWindow->ShowJob(QString::fromStdString(request.sPath), JobOf(request), request.nRow);
        m_pWindow->show();
        m_pWindow->raise();
        m_pWindow->activateWindow();
    }
    void Follow(const InspectorRequest& request) override {
        // A window showing a file of its own choosing no longer follows the dialog.
        if (!m_pWindow || !m_pWindow->isVisible() || m_pWindow->HasOwnFile()) return;
        if (!Admit(request)) {
            // It cannot show the new file and must not go on showing the old one as though it
            // were the dialog's.
            m_pWindow->close();
            return;
        }
        // The plate shown alone stays so when the new file has it.
        const std::optional<int> solo = m_pWindow->View()->Plates().Solo();
        m_pWindow->ShowJob(QString::fromStdString(request.sPath), JobOf(request),
                           solo.value_or(-1));
    }

    std::uint64_t HeldBytes() const override {
        return m_pWindow && m_pWindow->isVisible() ? m_pWindow->AddedBytes() : 0;
    }

    void Close() { delete m_pWindow.data(); }

private:
    // Whether what the inspector adds for the request fits in memory, counting back what the
    // window gives up for it; when not, shows the memory check's message.
    bool Admit(const InspectorRequest& request) const {
        if (request.layers.empty()) return true;
        if (m_pWindow && m_pWindow->ShowsLayers(request.layers)) return true; // adds nothing
        const std::string sRefusal = InspectorMemoryRefusal(
            request.layers[0].cols, request.layers[0].rows, static_cast<int>(request.layers.size()),
            m_pWindow ? m_pWindow->AddedBytes() : 0);
        if (sRefusal.empty()) return true;
        AfxMessageBox(CString(sRefusal));
        return false;
    }

    QPointer<InspectorWindow> m_pWindow;
};

} // namespace

void InstallInspectorTranslation() {
    static bool s_bDone = false;
    if (s_bDone || QCoreApplication::instance() == nullptr) return;
    s_bDone = true;
    // Lives with the application: Qt keeps a pointer to it.
    auto* pTranslator = new QTranslator(QCoreApplication::instance());
    if (pTranslator->load(QLocale(), QStringLiteral("tintarium_inspector"), QStringLiteral("_"),
                          QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(pTranslator);
    else
        delete pTranslator;
}

namespace {

Launcher& TheLauncher() {
    static Launcher s_launcher;
    return s_launcher;
}

} // namespace

InspectorLauncher& QtInspectorLauncher() {
    return TheLauncher();
}

void CloseInspectors() {
    TheLauncher().Close();
}

std::optional<std::array<std::int64_t, 4>> CutGotoTarget(const std::array<std::int64_t, 4>& target,
                                                         std::int64_t nWidth,
                                                         std::int64_t nHeight) {
    const bool bPoint = target[2] == 0 && target[3] == 0;
    const std::int64_t x0 = std::max<std::int64_t>(target[0], 0);
    const std::int64_t y0 = std::max<std::int64_t>(target[1], 0);
    const std::int64_t x1 = std::min(nWidth, target[0] + (bPoint ? 1 : target[2]));
    const std::int64_t y1 = std::min(nHeight, target[1] + (bPoint ? 1 : target[3]));
    if (nWidth <= 0 || nHeight <= 0) return std::nullopt;
    if (bPoint) {
        // A point past an edge is cut to the nearest dot of the job.
        const std::int64_t x = std::clamp<std::int64_t>(target[0], 0, nWidth - 1);
        const std::int64_t y = std::clamp<std::int64_t>(target[1], 0, nHeight - 1);
        return std::array<std::int64_t, 4>{x, y, 1, 1};
    }
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return std::array<std::int64_t, 4>{x0, y0, x1 - x0, y1 - y0};
}

int RunInspectorAlone(const std::string& sPath, const char* pszProgram,
                      const InspectorStart& start) {
    // Opened before any window exists: the reader's message goes to standard error, and a file
    // that cannot be read needs no display. The dots stay in the file; what the inspector holds
    // beside it (overview levels, tile cache, screen buffers) goes through the memory check.
    std::shared_ptr<StoredRaster> raster;
    const char* pszRefusal = nullptr;
    try {
        raster = StoredRaster::Open(CString(sPath), pszRefusal);
    } catch (const CFileException&) {
        pszRefusal = PrnMessage::kFileTooShort;
    }
    if (!raster) {
        // The reader refuses more layers than a job holds without a word; started alone, the
        // inspector is all the user sees, so it says why.
        AfxMessageBox(CString(pszRefusal ? pszRefusal : PrnMessage::kTooManyLayers),
                      MB_OK | MB_ICONWARNING);
        return 1;
    }
    // Compared, both files are opened and fitted together, and --goto counts in both jobs' size.
    std::optional<ComparedJobs> compared;
    if (!start.sCompareFile.empty()) {
        std::string sError;
        compared = OpenComparedJobs(sPath, start.sCompareFile, 0, sError);
        if (!compared) {
            AfxMessageBox(CString(sError), MB_OK | MB_ICONWARNING);
            return 1;
        }
    }
    const int nWidth =
        compared ? std::max(compared->a.Width(), compared->b.Width()) : raster->Width();
    const int nHeight =
        compared ? std::max(compared->a.Height(), compared->b.Height()) : raster->Height();
    std::optional<std::array<std::int64_t, 4>> target;
    if (start.gotoTarget) {
        target = CutGotoTarget(*start.gotoTarget, nWidth, nHeight);
        if (!target) {
            const auto& t = *start.gotoTarget;
            std::fprintf(
                stderr,
                "tintarium: --goto %lld,%lld%s lies outside the job of %d x %d dots\n"
                "Try 'tintarium --help'.\n",
                static_cast<long long>(t[0]), static_cast<long long>(t[1]),
                t[2] > 0 ? ("," + std::to_string(t[2]) + "," + std::to_string(t[3])).c_str() : "",
                nWidth, nHeight);
            return 2;
        }
    }
    std::string sMemoryRefusal;
    const std::optional<InspectedJob> job =
        compared ? std::optional<InspectedJob>(compared->a) : FitStoredJob(raster, sMemoryRefusal);
    if (!job) {
        AfxMessageBox(CString(sMemoryRefusal), MB_OK | MB_ICONWARNING);
        return 1;
    }
    static int s_argc = 1;
    static char* s_argv[] = {const_cast<char*>(pszProgram), nullptr};
    // Made here, unless made already for a message box.
    std::optional<QApplication> app;
    if (QCoreApplication::instance() == nullptr) app.emplace(s_argc, s_argv);
    QApplication::setQuitOnLastWindowClosed(true);
    InstallInspectorTranslation();
    InspectorWindow window;
    if (compared)
        window.ShowComparison(QString::fromStdString(sPath), *compared,
                              QString::fromStdString(start.sCompareFile));
    else
        window.ShowJob(QString::fromStdString(sPath), *job, -1);
    if (start.nDialogNeeded > 0)
        window.SetNote(InspectorWindow::tr("The main window did not open this job: its decoded "
                                           "layers need %1 and %2 is available. The inspector "
                                           "reads it from the file.")
                           .arg(QString::fromStdString(MemorySizeText(start.nDialogNeeded)),
                                QString::fromStdString(MemorySizeText(start.nDialogAvailable))));
    window.show();
    if (target) {
        const auto& t = *target;
        const bool bPoint = !start.gotoTarget || ((*start.gotoTarget)[2] == 0);
        window.View()->GoTo(QRectF(static_cast<double>(t[0]), static_cast<double>(t[1]),
                                   static_cast<double>(t[2]), static_cast<double>(t[3])),
                            bPoint);
    }
    return QApplication::exec();
}
