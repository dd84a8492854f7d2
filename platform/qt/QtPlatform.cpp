#include "platform/qt/QtPlatform.h"

#include "platform/qt/QtWindowBackend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void EnsureQtApplication(int& argc, char** argv) {
    static auto* pBackend = new QtWindowBackend; // never freed: windows may outlive main
    if (QCoreApplication::instance() == nullptr) {
        // Kept for the life of the process: windows may outlive main's locals.
        static QApplication* pApplication = new QApplication(argc, argv);
        (void)pApplication;
    }
    // Windows end through WM_CLOSE and DestroyWindow; the program decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    SetWindowBackend(pBackend);
}

void PumpEvents(int ms) {
    if (QCoreApplication::instance() == nullptr) return;
    QEventLoop loop;
    QTimer::singleShot(std::max(ms, 0), &loop, [&loop] { loop.quit(); });
    loop.exec();
}

bool PumpEventsUntil(const bool& quitFlag, int timeoutMs) {
    if (QCoreApplication::instance() == nullptr) return quitFlag;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (quitFlag || elapsed.elapsed() >= timeoutMs) loop.quit();
    });
    tick.start();
    if (!quitFlag) loop.exec();
    return quitFlag;
}
