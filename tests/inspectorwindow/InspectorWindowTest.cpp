// The inspector's window: title, plates, readout, selection figures and export, driven with real
// input on the offscreen platform.
#include "inspectorwindow/InspectorWindow.h"
#include "inspect/Readout.h"
#include "inspect/StatsReport.h"
#include "inspectorwindow/PlatesPanel.h"
#include "inspectorwindow/SelectionPanel.h"
#include "tests/inspectorwindow/InspectorFixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

namespace {

class InspectorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Every case starts from the defaults, not from what an earlier one chose.
        QSettings(QStringLiteral("Tintarium"), QStringLiteral("Inspector")).clear();
        m_pWindow = std::make_unique<InspectorWindow>();
        // Larger than the offscreen screen, which bounds the first size.
        m_pWindow->resize(1100, 750);
        m_pWindow->ShowJob(QStringLiteral("/some/where/job.prn"), m_job, -1);
        m_pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
        View().ZoomOneToOne();
        View().ZoomAbout(1, {0, 0});
    }
    InspectorView& View() { return *m_pWindow->View(); }
    QWidget* Viewport() { return View().viewport(); }
    // The logical pixel showing the centre of dot (x, y).
    QPointF PixelOf(int x, int y) { return View().PointOf(QPointF(x + 0.5, y + 0.5)); }
    QRgb Shown(int x, int y) {
        const QPointF p = PixelOf(x, y);
        return Grab(View()).pixel(static_cast<int>(p.x()), static_cast<int>(p.y())) | 0xff000000u;
    }

    // Lets the event loop run until the selection's figures, measured on a worker, are shown.
    bool WaitForFigures() {
        return QTest::qWaitFor([this] { return !m_pWindow->Measuring(); }, 10000);
    }

    InspectedJob m_job = TestJob();
    std::unique_ptr<InspectorWindow> m_pWindow;
};

TEST_F(InspectorWindowTest, TitleNamesTheFile) {
    EXPECT_EQ(m_pWindow->windowTitle(), QStringLiteral("job.prn — Tintarium Inspector"));
}

TEST_F(InspectorWindowTest, SwitchingAPlateOffRemovesItsInkFromThePicture) {
    // Dot (2, 1): cyan only (checkerboard on, not a third column, not a fifth row, off the
    // diagonal).
    EXPECT_EQ(Shown(2, 1), qRgb(0, 255, 255));
    QCheckBox* pCyan = m_pWindow->Plates()->PlateCheck(0);
    QTest::mouseClick(pCyan, Qt::LeftButton, {}, QPoint(4, pCyan->height() / 2));
    EXPECT_FALSE(View().Plates().IsEnabled(0));
    EXPECT_EQ(Shown(2, 1), qRgb(255, 255, 255));
    // Dot (3, 1): cyan and magenta, now magenta alone.
    EXPECT_EQ(Shown(3, 1), qRgb(255, 0, 255));
}

TEST_F(InspectorWindowTest, SoloShowsOnePlateAloneAndGreyDrawsItDark) {
    QTest::mouseClick(m_pWindow->Plates()->SoloButton(1), Qt::LeftButton);
    EXPECT_EQ(View().Plates().Solo(), 1);
    EXPECT_EQ(Shown(3, 1), qRgb(255, 0, 255)); // magenta, cyan hidden
    EXPECT_EQ(Shown(2, 1), qRgb(255, 255, 255));
    m_pWindow->Plates()->GreyCheck()->click();
    EXPECT_EQ(Shown(3, 1), qRgb(0, 0, 0));
}

TEST_F(InspectorWindowTest, OpeningOnARowShowsThatLayerAlone) {
    m_pWindow->ShowJob(QStringLiteral("job.prn"), m_job, 2);
    EXPECT_EQ(View().Plates().Solo(), 2);
    m_pWindow->ShowJob(QStringLiteral("job.prn"), m_job, 4);
    EXPECT_FALSE(View().Plates().Solo().has_value());
}

TEST_F(InspectorWindowTest, ReadoutShowsTheCodesUnderTheCursor) {
    SendMouse(Viewport(), QEvent::MouseMove, PixelOf(3, 5), Qt::NoButton, Qt::NoButton);
    const QString sText = m_pWindow->ReadoutLabel()->text();
    EXPECT_EQ(sText, m_pWindow->ReadoutText(QPointF(3.5, 5.5)));
    // Cyan, magenta and yellow full, black empty: 300 %. Each ink on a line of its own, its code
    // and its ink in named columns.
    const QStringList lines = sText.split(QLatin1Char('\n'));
    const auto line = [&](const QString& sStart) {
        for (const QString& sLine : lines)
            if (sLine.startsWith(sStart)) return sLine.simplified();
        return QString();
    };
    EXPECT_TRUE(line(QStringLiteral("x 3 (")).contains(QStringLiteral("0.12 mm"))) // 3.5 / 720 in
        << sText.toStdString();
    EXPECT_FALSE(line(QStringLiteral("y 5 (")).isEmpty()) << sText.toStdString();
    EXPECT_EQ(lines.size(), 8) << sText.toStdString(); // place, heading, four inks, total
    EXPECT_TRUE(sText.contains(QStringLiteral("code"))) << sText.toStdString();
    EXPECT_EQ(line(QStringLiteral("Cyan")), QStringLiteral("Cyan 255 100.0 %"));
    EXPECT_EQ(line(QStringLiteral("Black")), QStringLiteral("Black 0 0.0 %"));
    EXPECT_EQ(line(QStringLiteral("Total")), QStringLiteral("Total 300.0 %"));
}

// Eight layers and the widest window: every ink's line, in full, in a window of the first size.
TEST(InspectorReadoutTest, ShowsEveryInkOfEightLayersAtTheFirstSize) {
    InspectorWindow window;
    window.ShowJob(QStringLiteral("eight.prn"), RandomJob(1, 8, 200, 100, 5), -1);
    window.View()->Overlay().nWindow = 101;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString sText = window.ReadoutText(QPointF(10.5, 20.5));
    window.ReadoutLabel()->setText(sText);
    QApplication::processEvents();
    QLabel* pLabel = window.ReadoutLabel();
    const QFontMetrics metrics(pLabel->font());
    for (const QString& sLine : sText.split(QLatin1Char('\n')))
        EXPECT_LE(metrics.horizontalAdvance(sLine), pLabel->contentsRect().width() + 1)
            << sLine.toStdString();
    EXPECT_LE(metrics.lineSpacing() * sText.count(QLatin1Char('\n')) + metrics.height(),
              pLabel->contentsRect().height() + 1);
    EXPECT_TRUE(sText.contains(QStringLiteral("over 101 × 101 dots"))) << sText.toStdString();
}

// Zooming and panning by keys move the job under a still cursor: the readout follows the dot now
// under it, without the mouse moving.
TEST_F(InspectorWindowTest, ReadoutFollowsTheDotUnderAStillCursorAfterKeys) {
    const QPointF cursor = PixelOf(30, 20);
    SendMouse(Viewport(), QEvent::MouseMove, cursor, Qt::NoButton, Qt::NoButton);
    for (const int nKey : {int(Qt::Key_Plus), int(Qt::Key_Right), int(Qt::Key_Down),
                           int(Qt::Key_Minus), int(Qt::Key_1)}) {
        QTest::keyClick(&View(), static_cast<Qt::Key>(nKey));
        EXPECT_EQ(m_pWindow->ReadoutLabel()->text(), m_pWindow->ReadoutText(View().DotAt(cursor)))
            << "after key " << nKey;
    }
}

TEST_F(InspectorWindowTest, ShiftDragMeasuresTheSelection) {
    Drag(Viewport(), PixelOf(2, 3), PixelOf(21, 12), Qt::ShiftModifier);
    ASSERT_TRUE(WaitForFigures());
    ASSERT_TRUE(m_pWindow->Selection()->Stats().has_value());
    const DotRect rect = m_pWindow->Selection()->Stats()->rect;
    EXPECT_EQ(rect.nX, 2);
    EXPECT_EQ(rect.nY, 3);
    EXPECT_EQ(rect.nWidth, 20);
    EXPECT_EQ(rect.nHeight, 10);
    const auto stats = MeasureSelection(m_job, rect, View().Overlay().nWindow, 300);
    ASSERT_TRUE(stats);
    EXPECT_EQ(m_pWindow->Selection()->Text().toStdString(), StatsAsText(*stats));
    m_pWindow->Selection()->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), m_pWindow->Selection()->Text());
    // A plain drag pans and leaves the figures alone.
    Drag(Viewport(), PixelOf(30, 30), PixelOf(10, 10));
    EXPECT_EQ(m_pWindow->Selection()->Stats()->rect.nWidth, 20);
}

// The figures come from a worker thread: the drag returns before they are there, the window
// answers input meanwhile, and only the latest of several selections is reported.
TEST_F(InspectorWindowTest, SelectionFiguresArriveFromTheBackgroundForTheLatestSelection) {
    Drag(Viewport(), PixelOf(0, 0), PixelOf(30, 30), Qt::ShiftModifier);
    EXPECT_TRUE(m_pWindow->Measuring());
    EXPECT_FALSE(m_pWindow->Selection()->Stats().has_value());
    Drag(Viewport(), PixelOf(4, 5), PixelOf(13, 9), Qt::ShiftModifier);
    // A key is handled at once, measurement or not.
    const double dZoom = View().Zoom();
    QTest::keyClick(Viewport(), Qt::Key_Plus);
    EXPECT_GT(View().Zoom(), dZoom);
    ASSERT_TRUE(WaitForFigures());
    ASSERT_TRUE(m_pWindow->Selection()->Stats().has_value());
    const DotRect rect = m_pWindow->Selection()->Stats()->rect;
    EXPECT_EQ(rect.nX, 4);
    EXPECT_EQ(rect.nY, 5);
    EXPECT_EQ(rect.nWidth, 10);
    EXPECT_EQ(rect.nHeight, 5);
    // Nothing older turns up later.
    QTest::qWait(50);
    EXPECT_EQ(m_pWindow->Selection()->Stats()->rect.nWidth, 10);
}

TEST_F(InspectorWindowTest, SelectionSavesAsJson) {
    Drag(Viewport(), PixelOf(0, 0), PixelOf(9, 9), Qt::ShiftModifier);
    ASSERT_TRUE(WaitForFigures());
    QTemporaryDir dir;
    const QString sPath = dir.filePath(QStringLiteral("figures.json"));
    QString sError;
    ASSERT_TRUE(m_pWindow->Selection()->SaveJson(sPath, &sError)) << sError.toStdString();
    QFile file(sPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The figures, named after the file they were measured in (here one that is not on disk).
    const StatsSource source{"/some/where/job.prn", 0};
    EXPECT_EQ(file.readAll().toStdString(),
              StatsAsJson(*m_pWindow->Selection()->Stats(), InkOrder(), &source));
    EXPECT_FALSE(m_pWindow->Selection()->SaveJson(dir.filePath("missing/figures.json"), &sError));
    EXPECT_FALSE(sError.isEmpty());
}

TEST_F(InspectorWindowTest, OverlayMarksDotsAboveTheLimitOnAGreyedPicture) {
    // Dot (3, 5) carries 300 %: not above the default limit, above 250 %.
    m_pWindow->Plates()->OverlayCheck()->click();
    const auto isGrey = [](QRgb p) { return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); };
    // While the overlay is on the picture is greyed and lightened, marks or none.
    EXPECT_TRUE(isGrey(Shown(3, 5)));
    EXPECT_TRUE(isGrey(Shown(2, 1))); // cyan 100 %
    EXPECT_GE(qRed(Shown(2, 1)), 128);
    m_pWindow->Plates()->LimitSpin()->setValue(250);
    // The mark: the rarely printing green, whatever red, green or blue the job shows.
    const QRgb marked = Shown(3, 5);
    EXPECT_GT(qGreen(marked), qRed(marked) + 60);
    EXPECT_GT(qGreen(marked), qBlue(marked) + 60);
    EXPECT_TRUE(isGrey(Shown(2, 1)));
    EXPECT_EQ(m_pWindow->Plates()->LimitSpin()->maximum(), 400);
    // The legend says what the shades mean for this limit and these plates.
    EXPECT_TRUE(m_pWindow->Plates()->LegendText().contains(QStringLiteral("250 %")));
    EXPECT_TRUE(m_pWindow->Plates()->LegendText().contains(QStringLiteral("400 %")));
    // Off again: the job's own colours.
    m_pWindow->Plates()->OverlayCheck()->click();
    EXPECT_EQ(Shown(2, 1), qRgb(0, 255, 255));
}

TEST_F(InspectorWindowTest, ASoloPlateGreysTheOtherRows) {
    QTest::mouseClick(m_pWindow->Plates()->SoloButton(1), Qt::LeftButton);
    EXPECT_TRUE(m_pWindow->Plates()->SoloButton(1)->isChecked());
    EXPECT_TRUE(m_pWindow->Plates()->PlateCheck(1)->isEnabled());
    EXPECT_FALSE(m_pWindow->Plates()->PlateCheck(0)->isEnabled());
    EXPECT_FALSE(m_pWindow->Plates()->PlateCheck(3)->isEnabled());
}

TEST_F(InspectorWindowTest, InkOrderRenamesTheLayers) {
    m_pWindow->Plates()->OrderCombo()->setCurrentText(QStringLiteral("KCMY"));
    EXPECT_TRUE(m_pWindow->Plates()->PlateCheck(0)->text().startsWith(QStringLiteral("Black")));
    // Dot (2, 1) holds layer 0 alone, now black.
    EXPECT_EQ(Shown(2, 1), qRgb(0, 0, 0));
    m_pWindow->Plates()->OrderCombo()->setCurrentText(QStringLiteral("CMYK"));
}

TEST_F(InspectorWindowTest, ExportSavesThePictureAsShown) {
    QTemporaryDir dir;
    const QString sPath = dir.filePath(QStringLiteral("view.png"));
    QString sError;
    ASSERT_TRUE(m_pWindow->ExportView(sPath, &sError)) << sError.toStdString();
    QImage saved(sPath);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              Grab(View()).convertToFormat(QImage::Format_RGB32));
    // Into a folder that does not exist: the system's reason, not a shrug.
    EXPECT_FALSE(m_pWindow->ExportView(dir.filePath(QStringLiteral("missing/view.png")), &sError));
    EXPECT_FALSE(sError.isEmpty());
    EXPECT_FALSE(sError.contains(QStringLiteral("could not be written"))) << sError.toStdString();
}

TEST_F(InspectorWindowTest, OverviewBuildsInTheBackgroundAndTheFittedPictureFollows) {
    View().ZoomToFit();
    QTRY_VERIFY_WITH_TIMEOUT(!m_pWindow->Building(), 20000);
    QApplication::processEvents();
    const QImage image = Grab(View());
    EXPECT_FALSE(View().Renderer()->LastWasApproximate());
    EXPECT_FALSE(image.isNull());
}

} // namespace

namespace {

TEST(InspectorTranslationTest, SimplifiedChineseIsBuiltInAndUsed) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QLocale(QLocale::Chinese, QLocale::China),
                                QStringLiteral("tintarium_inspector"), QStringLiteral("_"),
                                QStringLiteral(":/i18n")));
    QCoreApplication::installTranslator(&translator);
    InspectorWindow window;
    window.ShowJob(QStringLiteral("job.prn"), TestJob(), -1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("job.prn — Tintarium 检查器"));
    EXPECT_TRUE(window.Plates()->PlateCheck(0)->text().startsWith(QStringLiteral("青色")));
    // The figures shown and copied, and the readout, are in Chinese too.
    const std::optional<SelectionStats> stats =
        MeasureSelection(RandomJob(1, 6, 40, 30, 3), DotRect{0, 0, 40, 30}, 1, 300);
    ASSERT_TRUE(stats);
    const QString sFigures = SelectionPanel::TextOf(*stats, InkOrder());
    for (const char* pszWord : {"区域", "图层 0（青色）", "图层 4（专色）", "总墨量"})
        EXPECT_TRUE(sFigures.contains(QString::fromUtf8(pszWord)))
            << pszWord << " in " << sFigures.toStdString();
    EXPECT_FALSE(sFigures.contains(QStringLiteral("mean ink"))) << sFigures.toStdString();
    EXPECT_TRUE(window.ReadoutText(QPointF(3.5, 5.5)).contains(QString::fromUtf8("总墨量")));
    QCoreApplication::removeTranslator(&translator);
}

// In English the panel's figures are the command line's text, to the character.
TEST(SelectionPanelTextTest, InEnglishIsTheCommandLinesText) {
    const std::optional<SelectionStats> stats =
        MeasureSelection(RandomJob(2, 6, 40, 30, 3), DotRect{3, 4, 20, 10}, 3, 150);
    ASSERT_TRUE(stats);
    const InkOrder order = *InkOrder::Parse("KCMY");
    EXPECT_EQ(SelectionPanel::TextOf(*stats, order).toStdString(), StatsAsText(*stats, order));
}

} // namespace
