// The inspector on a job read from its file: it shows the job at once and the full picture when
// its levels are built, lives through the file being cut short and says so, opens where --goto
// asks, and refuses a --goto wholly outside the job with status 2 before any window.
#include "inspectorwindow/InspectorStartup.h"
#include "inspectorwindow/InspectorView.h"
#include "inspectorwindow/InspectorWindow.h"
#include "tests/inspect/StoredJobFiles.h"
#include "tests/inspectorwindow/InspectorFixture.h"
#include "tests/support/ScratchDir.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class InspectorStoredTest : public testing::Test {
protected:
    void SetUp() override {
        m_sPath = m_dir.File("job.prn");
        WriteJobFile(TestJob(1), m_sPath);
        m_window.resize(900, 700);
        m_window.ShowJob(QString::fromStdString(m_sPath), StoredJob(m_sPath), -1);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window.Building(); }, 20000));
    }

    ScratchDir m_dir{"tintarium-inspector"};
    std::string m_sPath;
    InspectorWindow m_window;
};

TEST_F(InspectorStoredTest, ShowsEveryDotAtOneToOneAsTheDecodedJob) {
    InspectorView* pView = m_window.View();
    pView->ZoomOneToOne();
    const QImage frame = pView->RenderNow();
    const InspectedJob decoded = TestJob(1);
    const InspectedJob& shown = pView->Renderer()->Job();
    ASSERT_TRUE(shown.IsStored());
    // The readout's source is the file: each dot under a pixel as the decoded job has it.
    for (int y = 5; y < frame.height(); y += 37)
        for (int x = 3; x < frame.width(); x += 41) {
            const QPointF dot = pView->DotAt(QPointF(x + 0.5, y + 0.5));
            const int nX = static_cast<int>(dot.x()), nY = static_cast<int>(dot.y());
            if (nX < 0 || nY < 0 || nX >= shown.Width() || nY >= shown.Height()) continue;
            for (int l = 0; l < 4; ++l)
                ASSERT_EQ(shown.Dot(l, nX, nY),
                          decoded.layers[static_cast<std::size_t>(l)].at<std::uint8_t>(nY, nX));
        }
}

TEST_F(InspectorStoredTest, AFileCutShortIsSaidAndTheWindowGoesOn) {
    fs::resize_file(m_sPath, 100);
    m_window.CheckFile();
    EXPECT_TRUE(m_window.SaidFileChanged());
    // It keeps drawing, at every zoom, and reading under the cursor.
    InspectorView* pView = m_window.View();
    pView->ZoomToFit();
    EXPECT_FALSE(pView->RenderNow().isNull());
    pView->ZoomOneToOne();
    EXPECT_FALSE(pView->RenderFull().isNull());
    EXPECT_FALSE(m_window.ReadoutText(QPointF(600, 400)).isEmpty());
    // Its selection figures cannot be had from the cut file: a message, not figures.
    const InspectedJob& job = pView->Renderer()->Job();
    std::string sError;
    EXPECT_FALSE(MeasureSelection(job, DotRect{0, 0, 640, 480}, 1, 300, &sError));
    EXPECT_FALSE(sError.empty());
}

TEST_F(InspectorStoredTest, GoToCentresAPointAtOneToOneAndFitsARectangle) {
    InspectorView* pView = m_window.View();
    pView->GoTo(QRectF(300, 200, 1, 1), true);
    EXPECT_DOUBLE_EQ(pView->Zoom(), 1.0);
    const QPointF centre(pView->viewport()->width() / 2.0, pView->viewport()->height() / 2.0);
    EXPECT_NEAR(pView->DotAt(centre).x(), 300.5, 1.0);
    // The job is shorter than the view at 1:1: it is centred, the dot on screen.
    EXPECT_TRUE(pView->viewport()->rect().contains(pView->PointOf(QPointF(300, 200)).toPoint()));
    pView->GoTo(QRectF(10, 20, 4, 3), false);
    EXPECT_DOUBLE_EQ(pView->Zoom(), 32.0); // a tiny rectangle at the largest zoom
    EXPECT_NEAR(pView->DotAt(centre).x(), 12, 0.5);
}

struct CutCase {
    const char* pszName;
    std::array<std::int64_t, 4> target;
    std::optional<std::array<std::int64_t, 4>> cut;
};

const CutCase kCutCases[] = {
    {"point_inside", {5, 6, 0, 0}, std::array<std::int64_t, 4>{5, 6, 1, 1}},
    {"point_past_the_right_edge", {900, 6, 0, 0}, std::array<std::int64_t, 4>{639, 6, 1, 1}},
    {"point_past_both_edges", {900, -600, 0, 0}, std::array<std::int64_t, 4>{639, 0, 1, 1}},
    {"rectangle_across_the_corner",
     {600, -10, 100, 50},
     std::array<std::int64_t, 4>{600, 0, 40, 40}},
    {"rectangle_wholly_outside", {-100, 0, 50, 50}, std::nullopt},
};

class GotoCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(GotoCutTest, CutsToTheJob) {
    EXPECT_EQ(CutGotoTarget(GetParam().target, 640, 480), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(Targets, GotoCutTest, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(InspectorStartupGoto, WhollyOutsideIsAUsageErrorBeforeAnyWindow) {
    ScratchDir dir("tintarium-inspector");
    const std::string sPath = dir.File("job.prn");
    WriteJobFile(TestJob(1), sPath);
    InspectorStart start;
    start.gotoTarget = std::array<std::int64_t, 4>{-100, 0, 50, 50};
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunInspectorAlone(sPath, "tintarium", start), 2);
    const std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(sErr.find("640 x 480 dots"), std::string::npos) << sErr;
}

} // namespace
