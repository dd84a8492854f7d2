// View → Proof colours: off by default and, switched off again, the picture it replaced; the
// readout's proof figures; a profile that cannot be used refused with its reason; the settings
// remembered.
#include "inspectorwindow/InspectorView.h"
#include "inspectorwindow/InspectorWindow.h"
#include "tests/inspectorwindow/InspectorFixture.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class InspectorProofTest : public testing::Test {
protected:
    void SetUp() override {
        QSettings(QStringLiteral("Tintarium"), QStringLiteral("Inspector")).clear();
    }
    void TearDown() override {
        QSettings(QStringLiteral("Tintarium"), QStringLiteral("Inspector")).clear();
    }
};

// Lets the proof asked for be made in the background and reach the window.
bool WaitForProof(InspectorWindow& window) {
    return QTest::qWaitFor([&] { return !window.ProofPending(); }, 10000);
}

TEST_F(InspectorProofTest, MenuTogglesTheProofAndLeavesThePictureAsItWas) {
    InspectorWindow window;
    window.resize(500, 400);
    window.ShowJob(QStringLiteral("job.prn"), RandomJob(2, 5, 300, 200, 4), -1);
    window.show();
    // Laid out before the first picture, as waiting for the proof lets the layout happen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The status bar grows for the proof's label the first time it shows and keeps its height:
    // laid out once with it, so that every picture compared has the same size.
    ASSERT_TRUE(window.SetProofOn(true));
    ASSERT_TRUE(window.SetProofOn(false));
    QTest::qWait(50);
    EXPECT_FALSE(window.ProofOn());
    EXPECT_FALSE(window.ProofAction()->isChecked());
    for (double dZoom : {1.0, 0.25}) {
        window.View()->ZoomOneToOne();
        if (dZoom < 1) window.View()->ZoomBy(dZoom);
        // The readout's proof lines make its dock taller while the proof is on: the pictures
        // compared are taken with the layout of the proof off settled.
        QTest::qWait(50);
        const QImage before = window.View()->RenderNow().copy();
        window.ProofAction()->trigger();
        // Until the proof is made the picture is as it was, the menu entry already checked.
        EXPECT_TRUE(window.ProofAction()->isChecked());
        if (window.ProofPending()) {
            EXPECT_EQ(window.View()->RenderNow(), before);
        }
        ASSERT_TRUE(WaitForProof(window));
        ASSERT_TRUE(window.ProofOn());
        const QImage proofed = window.View()->RenderNow().copy();
        EXPECT_NE(proofed, before);
        const QString sReadout = window.ReadoutText(QPointF(10.5, 20.5));
        EXPECT_TRUE(sReadout.contains(QStringLiteral("Proof sRGB"))) << sReadout.toStdString();
        EXPECT_TRUE(sReadout.contains(QStringLiteral("Proof L*a*b*")));
        EXPECT_TRUE(sReadout.contains(QStringLiteral("left out"))); // five layers
        window.ProofAction()->trigger();
        EXPECT_FALSE(window.ProofOn());
        EXPECT_FALSE(window.ReadoutText(QPointF(10.5, 20.5)).contains(QStringLiteral("Proof")));
        QTest::qWait(50);
        EXPECT_EQ(window.View()->RenderNow(), before);
    }
}

TEST_F(InspectorProofTest, RefusesAProfileItCannotUseAndKeepsTheProofOff) {
    const QString sPath = QString::fromStdString(testing::TempDir()) + QStringLiteral("bad.icc");
    {
        std::FILE* pFile = std::fopen(sPath.toLocal8Bit().constData(), "wb");
        ASSERT_TRUE(pFile);
        std::fputs("not a profile", pFile);
        std::fclose(pFile);
    }
    InspectorWindow window;
    window.ShowJob(QStringLiteral("job.prn"), TestJob(), -1);
    ProofChoice choice;
    choice.settings.sProfile = sPath.toStdString();
    QString sError;
    EXPECT_TRUE(window.SetProofChoice(choice, &sError)); // the proof was off: nothing to redo
    EXPECT_FALSE(window.SetProofOn(true, &sError));
    EXPECT_TRUE(sError.contains(sPath)) << sError.toStdString();
    EXPECT_FALSE(window.ProofOn());
    EXPECT_FALSE(window.ProofAction()->isChecked());
    window.ProofAction()->trigger();
    ASSERT_TRUE(WaitForProof(window));
    EXPECT_FALSE(window.ProofOn());
    EXPECT_FALSE(window.ProofAction()->isChecked());
    std::remove(sPath.toLocal8Bit().constData());
}

TEST_F(InspectorProofTest, ProofSwitchedOffBeforeItIsReadyStaysOff) {
    InspectorWindow window;
    window.resize(500, 400);
    window.ShowJob(QStringLiteral("job.prn"), TestJob(4), -1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50); // the first layout settled, so that the pictures compared are alike in size
    const QImage before = window.View()->RenderNow().copy();
    window.ProofAction()->trigger();
    window.ProofAction()->trigger();
    EXPECT_FALSE(window.ProofPending());
    // What the first request made arrives after the second and is dropped.
    QTest::qWait(300);
    EXPECT_FALSE(window.ProofOn());
    EXPECT_FALSE(window.ProofAction()->isChecked());
    EXPECT_EQ(window.View()->RenderNow(), before);
    // Asked for again, on, off and on at once: the last request wins.
    window.ProofAction()->trigger();
    window.ProofAction()->trigger();
    window.ProofAction()->trigger();
    ASSERT_TRUE(WaitForProof(window));
    EXPECT_TRUE(window.ProofOn());
    EXPECT_TRUE(window.ProofAction()->isChecked());
    EXPECT_NE(window.View()->RenderNow(), before);
}

TEST_F(InspectorProofTest, RemembersTheProofSettingsButStartsWithTheProofOff) {
    ProofChoice choice;
    choice.settings.intent = ProofIntent::kPerceptual;
    choice.settings.bBlackPointCompensation = false;
    choice.bPaperWhite = true;
    {
        InspectorWindow window;
        window.ShowJob(QStringLiteral("job.prn"), TestJob(), -1);
        ASSERT_TRUE(window.SetProofOn(true));
        ASSERT_TRUE(window.SetProofChoice(choice));
        EXPECT_TRUE(window.ProofOn());
    }
    InspectorWindow window;
    EXPECT_FALSE(window.ProofOn());
    EXPECT_EQ(window.Proof().settings.sProfile, "default");
    EXPECT_EQ(window.Proof().settings.intent, ProofIntent::kPerceptual);
    EXPECT_FALSE(window.Proof().settings.bBlackPointCompensation);
    EXPECT_TRUE(window.Proof().bPaperWhite);
    EXPECT_EQ(window.Proof().Effective().intent, ProofIntent::kAbsolute);
}

} // namespace
