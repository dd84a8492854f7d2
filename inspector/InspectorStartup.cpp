#include "inspector/InspectorStartup.h"

#include "inspector/InspectorView.h"
#include "inspector/InspectorWindow.h"
#include "prn/CPrnFile.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

InspectedJob JobOf(const InspectorRequest& request) {
    InspectedJob job;
    job.layers = request.layers;
    job.nColorBit = static_cast<unsigned>(request.nColorBit);
    job.nDpiX = request.nDpiX;
    job.nDpiY = request.nDpiY;
    return job;
}

// One inspector window beside the main dialog, made on the first double click and reused.
class Launcher : public InspectorLauncher {
public:
    void Open(const InspectorRequest& request) override {
        if (!m_pWindow) {
            InstallInspectorTranslation();
            m_pWindow = new InspectorWindow;
            // Closed means gone: its overview levels are freed with it.
            m_pWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_pWindow->ShowJob(QString::fromStdString(request.sPath), JobOf(request), request.nRow);
        m_pWindow->show();
        m_pWindow->raise();
        m_pWindow->activateWindow();
    }
    void Follow(const InspectorRequest& request) override {
        if (!m_pWindow || !m_pWindow->isVisible()) return;
        // The plate shown alone stays so when the new file has it.
        const std::optional<int> solo = m_pWindow->View()->Plates().Solo();
        m_pWindow->ShowJob(QString::fromStdString(request.sPath), JobOf(request),
                           solo.value_or(-1));
    }

    void Close() { delete m_pWindow.data(); }

private:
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

int RunInspectorAlone(const std::string& sPath, const char* pszProgram) {
    // Read before any window exists: the reader's message goes to standard error, and a file
    // that cannot be read needs no display.
    CPrnFile prnFile;
    InspectorRequest request;
    request.sPath = sPath;
    int nColor = 0;
    if (!prnFile.Read(CString(sPath), nColor, request.nColorBit, request.nDpiX, request.nDpiY,
                      request.layers))
        return 1;
    static int s_argc = 1;
    static char* s_argv[] = {const_cast<char*>(pszProgram), nullptr};
    QApplication app(s_argc, s_argv);
    InstallInspectorTranslation();
    InspectorWindow window;
    window.ShowJob(QString::fromStdString(sPath), JobOf(request), -1);
    window.show();
    return QApplication::exec();
}
