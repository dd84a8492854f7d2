// The inspector comparing two jobs: B flips the view between them in place, D shows the
// difference, N and Shift+N fit the regions of changed dots in turn (the largest first), the
// readout gives both jobs' codes, and a file to compare that cannot be opened is named.
#include "inspectorwindow/CompareSession.h"
#include "inspectorwindow/InspectorStartup.h"
#include "inspectorwindow/InspectorView.h"
#include "inspectorwindow/InspectorWindow.h"
#include "inspectorwindow/PlatesPanel.h"
#include "platform/MessageRecorder.h"
#include "tests/inspect/InspectJobs.h"
#include "tests/inspect/StoredJobFiles.h"
#include "tests/inspectorwindow/InspectorFixture.h"
#include "tests/support/ScratchDir.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Shown = CompareSession::Shown;

// Where B differs from A: the largest first.
constexpr int kBig[4] = {200, 100, 259, 139}; // plate 1, inked only in B
// Boxes are inclusive corners (x0, y0, x1, y1) in dots: the large box is 60 by 40, the middle one
// 20 by 20, and the small one 3 by 2, which gives the largest-first order the N test expects.
constexpr int kMid[4] = {50, 200, 69, 219};   // plate 3, inked only in B
constexpr int kSmall[4] = {350, 30, 352, 31}; // plate 0, blanked in B

bool Inside(int x, int y, const int box[4]) {
    // Both edges are inclusive, matching how the boxes are counted.
    return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

class InspectorCompareTest : public testing::Test {
protected:
    void SetUp() override {
        m_sA = m_dir.File("a.prn");
        m_sB = m_dir.File("b.prn");
        // In A, layer 0 is inked for x below 40 and inside the small box, and layer 2 is inked on
        // every row where y is a multiple of 7.
        const auto base = [](int l, int x, int y) {
            return (l == 0 && (x < 40 || Inside(x, y, kSmall))) || (l == 2 && y % 7 == 0);
        };
        WriteJobFile(PatternJob(1, 4, 400, 300, base), m_sA);
        WriteJobFile(PatternJob(1, 4, 400, 300,
                                [&](int l, int x, int y) {
                                    // B blanks layer 0 in the small box and adds layer 1 in the
                                    // large box and layer 3 in the middle box, so exactly three
                                    // regions differ.
                                    if (l == 0 && Inside(x, y, kSmall)) return false;
                                    return base(l, x, y) || (l == 1 && Inside(x, y, kBig)) ||
                                           (l == 3 && Inside(x, y, kMid));
                                }),
                     m_sB);
        m_window.resize(900, 700);
        m_window.show();
        // The window must be exposed before comparing, and the comparison must finish building
        // within 20 seconds before any test touches the view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        QString sError;
        ASSERT_TRUE(m_window.CompareFiles(QString::fromStdString(m_sA),
                                          QString::fromStdString(m_sB), &sError))
            << sError.toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !m_window.Building() && m_window.Comparison()->Compared(); }, 20000));
    }

    InspectorView& View() { return *m_window.View(); }
    CompareSession& Session() { return *m_window.Comparison(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Keys go to the view itself, which is where the comparison shortcuts are tested.
        QTest::keyClick(&View(), key, modifiers);
    }
    // The dot at the view's centre.
    QPointF Centre() {
        // The viewport's centre in widget pixels is mapped back to dot coordinates.
        return View().DotAt(
            QPointF(View().viewport()->width() / 2.0, View().viewport()->height() / 2.0));
    }

    // Declared before the window, the scratch directory outlives it on destruction.
    ScratchDir m_dir{"tintarium-compare"};
    std::string m_sA, m_sB;
    InspectorWindow m_window;
};

TEST_F(InspectorCompareTest, KeyBFlipsBetweenTheJobsInPlaceAndDShowsTheDifference) {
    // This rectangle contains all of the large box, along with unchanged dots around it.
    View().GoTo(QRectF(180, 90, 100, 60), false);
    const ViewGeometry before = View().Geometry();
    ASSERT_EQ(View().Renderer(), Session().Renderer(Shown::kA).get());
    const auto same = [&] {
        const ViewGeometry now = View().Geometry();
        // Only the origin and the horizontal scale are compared.
        return now.dOriginX == before.dOriginX && now.dOriginY == before.dOriginY &&
               now.dPixelsPerDotX == before.dPixelsPerDotX;
    };
    Key(Qt::Key_B);
    EXPECT_EQ(View().Renderer(), Session().Renderer(Shown::kB).get());
    EXPECT_TRUE(same());
    // B's picture differs from A's where B has more ink.
    const QImage b = View().RenderNow().copy();
    Key(Qt::Key_B);
    EXPECT_EQ(View().Renderer(), Session().Renderer(Shown::kA).get());
    EXPECT_TRUE(same());
    EXPECT_NE(View().RenderNow(), b);
    Key(Qt::Key_D);
    EXPECT_EQ(View().Renderer(), Session().Renderer(Shown::kDifference).get());
    EXPECT_TRUE(same());
    const QImage diff = View().RenderNow();
    // The dot centre at 230.5, 120.5 lies in the large box; it is mapped to a view point and then
    // scaled by the device pixel ratio to land on an image pixel.
    const QPoint inBig = View().PointOf(QPointF(230.5, 120.5)).toPoint() * diff.devicePixelRatio();
    // The dot at 190, 95 carries no ink in either job (95 is not a multiple of 7), so it must
    // appear as neutral grey with equal channels.
    const QPoint outside = View().PointOf(QPointF(190.5, 95.5)).toPoint() * diff.devicePixelRatio();
    const Rgb8 onlyB = DifferenceMarks::kOnlyB;
    EXPECT_EQ(diff.pixelColor(inBig), QColor(onlyB.r, onlyB.g, onlyB.b));
    const QColor grey = diff.pixelColor(outside);
    EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue()) << "greyed";
    // D again goes back to the job shown before.
    Key(Qt::Key_D);
    EXPECT_EQ(View().Renderer(), Session().Renderer(Shown::kA).get());
}

TEST_F(InspectorCompareTest, NAndShiftNFitTheRegionsLargestFirstAndRoundTheEnds) {
    // The three boxes must give exactly three regions.
    ASSERT_EQ(Session().Regions().size(), 3u);
    const int* order[3] = {kBig, kMid, kSmall};
    // Four presses of N visit regions 0, 1, 2 and then wrap back to 0.
    for (int n = 0; n < 4; ++n) {
        Key(Qt::Key_N);
        EXPECT_EQ(Session().CurrentRegion(), n % 3);
        const QPointF centre = Centre();
        EXPECT_TRUE(
            Inside(static_cast<int>(centre.x()), static_cast<int>(centre.y()), order[n % 3]))
            << n << ": " << centre.x() << "," << centre.y();
    }
    // From region 0, Shift+N wraps to 2 and then steps back to 1.
    Key(Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(Session().CurrentRegion(), 2);
    Key(Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(Session().CurrentRegion(), 1);
    // With plate 3 alone, N keeps to its region.
    View().Plates().SetSolo(3);
    Key(Qt::Key_N);
    Key(Qt::Key_N);
    EXPECT_EQ(Session().CurrentRegion(), 1);
}

TEST_F(InspectorCompareTest, ReadoutGivesBothJobsCodesAndTheChange) {
    const QString sText = m_window.ReadoutText(QPointF(230.5, 120.5));
    const QStringList lines = sText.split(QLatin1Char('\n'));
    // The readout has three leading lines and then one line for each of the four plates.
    ASSERT_EQ(lines.size(), 3 + 4) << sText.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("x 230")));
    // Dropping the first word leaves the A code, the B code, and the change; at 230, 120 plate 1
    // goes from 0 to 1, and plate 0 is 0 in both jobs.
    const QStringList magenta = lines[3 + 1].simplified().split(QLatin1Char(' '));
    EXPECT_EQ(magenta.mid(1), (QStringList{"0", "1", "only", "in", "B"})) << sText.toStdString();
    const QStringList cyan = lines[3].simplified().split(QLatin1Char(' '));
    EXPECT_EQ(cyan.mid(1), (QStringList{"0", "0", "same"}));
}

TEST(InspectorCompareStartupTest, AFileToCompareThatCannotBeOpenedIsNamed) {
    ScratchDir dir{"tintarium-compare"};
    const std::string sA = dir.File("a.prn");
    WriteJobFile(TestJob(), sA);
    // The recorder is created before the run so that it catches the single message.
    MessageRecorder messages;
    InspectorStart start;
    start.sCompareFile = dir.File("missing.prn");
    // Starting with a compare file that cannot be opened must make the run return 1, and the
    // message must name that file.
    EXPECT_EQ(RunInspectorAlone(sA, "tintarium", start), 1);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("missing.prn"), std::string::npos) << messages.Texts()[0];
}

} // namespace
