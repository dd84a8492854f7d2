// The inspector's opening counts what it adds (overview levels and screen buffers) in the memory
// check, with a fake budget: refused with the check's message, nothing opened.
#include "inspect/Overview.h"
#include "inspectorwindow/InspectorStartup.h"
#include "inspectorwindow/InspectorWindow.h"
#include "platform/MemoryBudget.h"
#include "platform/MessageRecorder.h"
#include "prn/CPrnFile.h"
#include "prn/PrnReadMemory.h"
#include "tests/inspectorwindow/InspectorFixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Replaces the memory budget for the scope of a test.
class FakeBudget {
public:
    explicit FakeBudget(std::uint64_t nAvailable)
        : m_previous(SetAvailableMemorySource([nAvailable] { return nAvailable; })) {}
    ~FakeBudget() { SetAvailableMemorySource(m_previous); }
    FakeBudget(const FakeBudget&) = delete;
    FakeBudget& operator=(const FakeBudget&) = delete;

private:
    AvailableMemorySource m_previous;
};

int VisibleInspectors() {
    int n = 0;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        n += qobject_cast<InspectorWindow*>(pWidget) != nullptr && pWidget->isVisible();
    return n;
}

InspectorRequest RequestFor(const InspectedJob& job) {
    InspectorRequest request;
    request.sPath = "/some/where/job.prn";
    request.layers = job.layers;
    request.nColorBit = static_cast<int>(job.nColorBit);
    request.nDpiX = job.nDpiX;
    request.nDpiY = job.nDpiY;
    request.nRow = 4;
    return request;
}

TEST(InspectorMemoryTest, OpeningFromTheDialogIsRefusedWhenTheOverviewDoesNotFit) {
    const InspectedJob job = TestJob();
    const std::uint64_t nAdded = InspectorAddedBytes(job.Width(), job.Height(), 4);
    {
        FakeBudget budget(nAdded - 1);
        MessageRecorder messages;
        QtInspectorLauncher().Open(RequestFor(job));
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(messages.Texts()[0], NotEnoughMemoryMessage(nAdded, nAdded - 1));
        EXPECT_EQ(VisibleInspectors(), 0);
        EXPECT_EQ(QtInspectorLauncher().HeldBytes(), 0u);
    }
    {
        // Enough: it opens, and the dialog's next read counts what it holds.
        FakeBudget budget(nAdded);
        MessageRecorder messages;
        QtInspectorLauncher().Open(RequestFor(job));
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(VisibleInspectors(), 1);
        EXPECT_EQ(QtInspectorLauncher().HeldBytes(), nAdded);
    }
    {
        // Another row of the same file adds nothing, however short memory is.
        FakeBudget budget(0);
        MessageRecorder messages;
        QtInspectorLauncher().Open(RequestFor(job));
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(VisibleInspectors(), 1);
    }
    {
        // The dialog opens a larger file whose overview does not fit: the inspector says so
        // and closes rather than go on showing the old file.
        const InspectedJob larger =
            PatternJob(8, 4, 2000, 1500, [](int, int, int) { return false; });
        // What the old overview gives back, and nothing more.
        FakeBudget budget(0);
        MessageRecorder messages;
        QtInspectorLauncher().Follow(RequestFor(larger));
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(VisibleInspectors(), 0);
    }
    CloseInspectors();
}

TEST(InspectorMemoryTest, RunAloneRefusesAFileWhoseLayersFitButNotItsOverview) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string sPath = dir.filePath(QStringLiteral("job.prn")).toStdString();
    InspectedJob job = TestJob(8);
    CPrnFile writer;
    ASSERT_TRUE(
        writer.Write(CString(sPath), job.Width(), job.Height(), 4, 8, 720, 720, job.layers, false));
    PrnHeader header{};
    header.nWidth = static_cast<std::uint32_t>(job.Width());
    header.nHeight = static_cast<std::uint32_t>(job.Height());
    header.nColor = 4;
    header.nColorBit = 8;
    header.nLineBytes = header.nWidth;
    // Room for the read of the layers alone, short of the inspector's additions.
    const std::uint64_t nLayersAlone = PrnReadNeededBytes(header, PrnReadMemory{});
    FakeBudget budget(nLayersAlone + InspectorAddedBytes(job.Width(), job.Height(), 4) / 2);
    MessageRecorder messages;
    EXPECT_EQ(RunInspectorAlone(sPath, "tintarium"), 1);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("内存不足", 0), 0u) << messages.Texts()[0];
}

} // namespace
