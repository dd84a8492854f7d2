// Draws the inspector on a file offscreen and saves the window as PNG: one dot per pixel with
// the total-ink overlay on, for the documentation. Usage: inspector-screenshot FILE.prn OUT.png
#include "inspectorwindow/InspectorView.h"
#include "inspectorwindow/InspectorWindow.h"
#include "inspectorwindow/PlatesPanel.h"
#include "prn/CPrnFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSpinBox>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: inspector-screenshot FILE.prn OUT.png\n", stderr);
        return 2;
    }
    CPrnFile prnFile;
    InspectedJob job;
    int nColor = 0;
    int nColorBit = 0;
    if (!prnFile.Read(CString(argv[1]), nColor, nColorBit, job.nDpiX, job.nDpiY, job.layers))
        return 1;
    job.nColorBit = static_cast<unsigned>(nColorBit);
    QApplication app(argc, argv);
    InspectorWindow window;
    window.resize(1200, 760);
    window.ShowJob(QString::fromLocal8Bit(argv[1]), job, -1);
    window.show();
    window.Plates()->OverlayCheck()->setChecked(true);
    window.Plates()->LimitSpin()->setValue(120);
    window.View()->ZoomOneToOne();
    // The picture is final once the overview levels are in.
    QElapsedTimer timer;
    timer.start();
    while (window.Building() && timer.elapsed() < 60000)
        QApplication::processEvents();
    QApplication::processEvents();
    const QPointF centre(window.View()->viewport()->width() / 2.0,
                         window.View()->viewport()->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, centre, window.View()->viewport()->mapToGlobal(centre),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.View()->viewport(), &move);
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "inspector-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
