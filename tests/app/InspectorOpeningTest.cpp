// How the main dialog reaches the inspector: a double click on a layer-list row opens it through
// the launcher, a file dropped on the dialog opens as browsing would and an open inspector
// follows it, and the modal dialog leaves other windows their input.
#include "app/InspectorLauncher.h"
#include "tests/app/AppTestSupport.h"

#include "platform/qt/dialog/QtDialogTestInput.h"

namespace {

// Records what the dialog asked of the inspector.
class FakeLauncher : public InspectorLauncher {
public:
    // Registering in the constructor and clearing in the destructor means the dialog reaches this
    // recorder for exactly the recorder's lifetime.
    FakeLauncher() { SetInspectorLauncher(this); }
    ~FakeLauncher() override { SetInspectorLauncher(nullptr); }
    FakeLauncher(const FakeLauncher&) = delete;
    FakeLauncher& operator=(const FakeLauncher&) = delete;

    void Open(const InspectorRequest& request) override { opened.push_back(request); }
    void Follow(const InspectorRequest& request) override { followed.push_back(request); }

    std::vector<InspectorRequest> opened;
    std::vector<InspectorRequest> followed;
};

class InspectorOpeningTest : public AppTest {
protected:
    // The dialog open on a four-layer file.
    void OpenDialog() {
        // The file uses two bits per dot so the request's nColorBit can be checked against 2. Its
        // four layers give five rows, and row 4 is the composite.
        WritePrnFile("Quorvanta.prn", UniformLayers(4, 120, 80), 2);
        ASSERT_TRUE(m_dlg.Open());
        ASSERT_TRUE(DialogProbe::WaitFor([&] { return m_dlg.Loaded(); }));
    }
    void DoubleClickRow(int nItem) {
        const std::optional<CPoint> point = m_dlg.RowPoint(nItem);
        ASSERT_TRUE(point.has_value()) << "row " << nItem << " is not shown";
        ASSERT_TRUE(QtDialogTestInput::DoubleClick(&m_dlg.List(), *point));
    }
    CPoint DialogCentre() {
        CRect rc;
        m_dlg.GetClientRect(&rc);
        return rc.CenterPoint();
    }

    // Members are destroyed in reverse order, so the dialog goes first, while the launcher is
    // still registered and the working folder still exists.
    WorkingFolder m_folder;
    FakeLauncher m_launcher;
    DialogProbe m_dlg;
};

struct RowCase {
    const char* name;
    int nRow;
};

class InspectorRowTest : public InspectorOpeningTest,
                         public testing::WithParamInterface<RowCase> {};

TEST_P(InspectorRowTest, DoubleClickOpensTheInspectorOnThatRow) {
    OpenDialog();
    DoubleClickRow(GetParam().nRow);
    ASSERT_EQ(m_launcher.opened.size(), 1u);
    const InspectorRequest& request = m_launcher.opened[0];
    EXPECT_EQ(request.nRow, GetParam().nRow);
    EXPECT_EQ(request.nColorBit, 2);
    ASSERT_EQ(request.layers.size(), m_dlg.Layers().size());
    // The inspector shares the dialog's dots: no copy.
    for (std::size_t k = 0; k < request.layers.size(); ++k)
        EXPECT_EQ(request.layers[k].data, m_dlg.Layers()[k].data) << "layer " << k;
    EXPECT_NE(request.sPath.find("Quorvanta.prn"), std::string::npos);
}

// Rows 0 and 3 are the first and last of the four layers. Row 4 is the extra composite row, and it
// still yields a request with nRow 4.
INSTANTIATE_TEST_SUITE_P(Rows, InspectorRowTest,
                         testing::Values(RowCase{"FirstLayer", 0}, RowCase{"LastLayer", 3},
                                         RowCase{"Composite", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InspectorOpeningTest, ASingleClickOpensNoInspector) {
    OpenDialog();
    m_dlg.ClickRow(2);
    EXPECT_TRUE(m_launcher.opened.empty());
    // A single click only changes the shown layer; no request reaches the launcher.
    EXPECT_EQ(m_dlg.CurLayer(), 2);
}

TEST_F(InspectorOpeningTest, DroppedPrnFileOpensAndTheInspectorFollows) {
    OpenDialog();
    std::vector<cv::Mat> other = UniformLayers(1, 200, 100);
    other[0].setTo(200);
    WritePrnFile(m_folder.File("other.prn"), other);
    // Clearing here leaves only what the drop itself causes in followed.
    m_launcher.followed.clear();
    ASSERT_TRUE(QtDialogTestInput::DropFiles(
        &m_dlg, DialogCentre(), {m_folder.File("notes.txt"), m_folder.File("other.prn")}));
    // The load can finish after the drop call returns, so events are run until the one-layer file
    // is in.
    DialogProbe::WaitFor([&] { return m_dlg.Layers().size() == 1; });
    EXPECT_TRUE(m_dlg.Loaded());
    EXPECT_EQ(m_dlg.Layers().size(), 1u);
    EXPECT_EQ(m_dlg.ViewCentre(), Grey(200));
    ASSERT_EQ(m_launcher.followed.size(), 1u);
    EXPECT_NE(m_launcher.followed[0].sPath.find("other.prn"), std::string::npos);
    EXPECT_EQ(m_launcher.followed[0].layers.size(), 1u);
}

TEST_F(InspectorOpeningTest, DropWithoutAPrnFileChangesNothing) {
    OpenDialog();
    MessageRecorder messages;
    QtDialogTestInput::DropFiles(&m_dlg, DialogCentre(), {m_folder.File("notes.txt")});
    // The dialog still holds four layers, and the unusable drop shows no message.
    EXPECT_EQ(m_dlg.Layers().size(), 4u);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(InspectorOpeningTest, TheModalDialogLeavesOtherWindowsTheirInput) {
    WritePrnFile("Quorvanta.prn", UniformLayers(1, 60, 40));
    bool bOtherTookInput = false;
    // The script runs inside the modal loop, so the check sees the dialog while it is modal.
    // Escape then ends DoModal, which lets RunModal return.
    m_dlg.RunModal([&](DialogProbe& probe) {
        bOtherTookInput = QtDialogTestInput::AnotherWindowTakesInput();
        probe.PressListKey(VK_ESCAPE);
    });
    EXPECT_TRUE(bOtherTookInput);
}

} // namespace
