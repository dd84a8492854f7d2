// What a desktop viewer offers: opening a file of its own (which it then keeps to, and lists among
// the recent ones), help, zoom entries that show their keys, docks that come back from the View
// menu, and its size and docks remembered between runs.
#include "inspectorwindow/InspectorView.h"
#include "inspectorwindow/InspectorWindow.h"
#include "tests/inspect/StoredJobFiles.h"
#include "tests/inspectorwindow/InspectorFixture.h"
#include "tests/support/ScratchDir.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InspectorMenusTest : public testing::Test {
protected:
    void SetUp() override {
        QSettings(QStringLiteral("Tintarium"), QStringLiteral("Inspector")).clear();
    }
    void TearDown() override {
        QSettings(QStringLiteral("Tintarium"), QStringLiteral("Inspector")).clear();
    }

    // The menu of the menu bar whose title, without its accelerator, is sTitle.
    static QMenu* Menu(InspectorWindow& window, const QString& sTitle) {
        for (QAction* pAction : window.menuBar()->actions())
            if (pAction->text().remove(QLatin1Char('&')) == sTitle) return pAction->menu();
        return nullptr;
    }
    static QAction* Entry(QMenu* pMenu, const QString& sText) {
        for (QAction* pAction : pMenu->actions())
            if (pAction->text().remove(QLatin1Char('&')) == sText) return pAction;
        return nullptr;
    }
};

TEST_F(InspectorMenusTest, OpensAFileOfItsOwnAndListsItAmongTheRecent) {
    ScratchDir dir("tintarium-menus");
    const std::string sPath = dir.File("own.prn");
    WriteJobFile(TestJob(1), sPath);
    InspectorWindow window;
    QString sError;
    EXPECT_FALSE(window.OpenFile(QString::fromStdString(dir.File("missing.prn")), &sError));
    EXPECT_FALSE(sError.isEmpty());
    EXPECT_FALSE(window.HasOwnFile());
    ASSERT_TRUE(window.OpenFile(QString::fromStdString(sPath), &sError)) << sError.toStdString();
    EXPECT_TRUE(window.HasOwnFile());
    EXPECT_TRUE(window.View()->Renderer()->Job().IsStored());
    EXPECT_EQ(window.RecentFiles().value(0), QString::fromStdString(sPath));
    QMenu* pFile = Menu(window, QStringLiteral("File"));
    ASSERT_NE(pFile, nullptr);
    ASSERT_NE(Entry(pFile, QStringLiteral("Open…")), nullptr);
    QAction* pRecent = Entry(pFile, QStringLiteral("Open recent"));
    ASSERT_NE(pRecent, nullptr);
    ASSERT_EQ(pRecent->menu()->actions().size(), 1);
    EXPECT_EQ(pRecent->menu()->actions()[0]->text(), QStringLiteral("own.prn"));
}

TEST_F(InspectorMenusTest, HelpZoomKeysAndDocksAreInTheMenus) {
    InspectorWindow window;
    QMenu* pHelp = Menu(window, QStringLiteral("Help"));
    ASSERT_NE(pHelp, nullptr);
    EXPECT_NE(Entry(pHelp, QStringLiteral("Keyboard shortcuts")), nullptr);
    EXPECT_NE(Entry(pHelp, QStringLiteral("About Tintarium Inspector")), nullptr);
    EXPECT_TRUE(InspectorWindow::AboutText().contains(QStringLiteral("vector level")));
    QMenu* pView = Menu(window, QStringLiteral("View"));
    ASSERT_NE(pView, nullptr);
    for (const auto& [sText, sKey] : {std::pair{"Zoom in", "+"}, std::pair{"Zoom out", "-"},
                                      std::pair{"Fit", "0"}, std::pair{"One dot per pixel", "1"}}) {
        QAction* pZoom = Entry(pView, QString::fromUtf8(sText));
        ASSERT_NE(pZoom, nullptr) << sText;
        EXPECT_EQ(pZoom->shortcut().toString(), QString::fromUtf8(sKey)) << sText;
    }
    // Each dock can be closed and brought back from the View menu.
    window.show();
    for (QDockWidget* pDock : window.findChildren<QDockWidget*>()) {
        pDock->close();
        QAction* pBack = Entry(pView, pDock->windowTitle());
        ASSERT_NE(pBack, nullptr) << pDock->windowTitle().toStdString();
        pBack->trigger();
        EXPECT_TRUE(pDock->isVisible()) << pDock->windowTitle().toStdString();
    }
}

TEST_F(InspectorMenusTest, RemembersItsSizeBetweenRuns) {
    QSize saved;
    {
        InspectorWindow window;
        window.resize(700, 520);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        saved = window.size();
        window.close();
    }
    // It fits a small screen (this one's 800 x 600) at all.
    EXPECT_EQ(saved, QSize(700, 520));
    InspectorWindow again;
    EXPECT_EQ(again.size(), saved);
}

} // namespace
