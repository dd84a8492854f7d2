// View → Proof colours: off by default and, switched off again, the picture it replaced; the
// readout's proof figures; a profile that cannot be used refused with its reason; the settings
// remembered.
#include "inspectorwindow/InspectorView.h"
#include "inspectorwindow/InspectorWindow.h"
#include "tests/inspectorwindow/InspectorFixture.h"

#include <QAction>
#include <QLabel>
#include <QSettings>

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

TEST_F(InspectorProofTest, MenuTogglesTheProofAndLeavesThePictureAsItWas) {
    InspectorWindow window;
    window.resize(500, 400);
    window.ShowJob(QStringLiteral("job.prn"), RandomJob(2, 5, 300, 200, 4), -1);
    window.show();
    EXPECT_FALSE(window.ProofOn());
    EXPECT_FALSE(window.ProofAction()->isChecked());
    for (double dZoom : {1.0, 0.25}) {
        window.View()->ZoomOneToOne();
        if (dZoom < 1) window.View()->ZoomBy(dZoom);
        const QImage before = window.View()->RenderNow().copy();
        window.ProofAction()->trigger();
        ASSERT_TRUE(window.ProofOn());
        const QImage proofed = window.View()->RenderNow().copy();
        EXPECT_NE(proofed, before);
        const QString sReadout = window.ReadoutText(QPointF(10.5, 20.5));
        EXPECT_TRUE(sReadout.contains(QStringLiteral("Proof sRGB"))) << sReadout.toStdString();
        EXPECT_TRUE(sReadout.contains(QStringLiteral("Proof L*a*b*")));
        EXPECT_TRUE(sReadout.contains(QStringLiteral("left out"))); // five layers
        window.ProofAction()->trigger();
        EXPECT_FALSE(window.ProofOn());
        EXPECT_EQ(window.View()->RenderNow(), before);
        EXPECT_FALSE(window.ReadoutText(QPointF(10.5, 20.5)).contains(QStringLiteral("Proof")));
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
    EXPECT_FALSE(window.ProofOn());
    EXPECT_FALSE(window.ProofAction()->isChecked());
    std::remove(sPath.toLocal8Bit().constData());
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
