// The file dialog: the filter syntax, the request its presenter gets, and the real Qt dialog.
#include "platform/dialog/CFileDialog.h"
#include "platform/qt/dialog/QtDialogTestInput.h"
#include "platform/qt/dialog/QtDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace QtDialogTestInput;

// A filter string and the name/pattern pairs it must split into.
struct FilterCase {
    const char* name;
    const char* pszFilter;
    std::vector<FileDialogFilter> expected;
};

class ParseFileFilterTest : public ::testing::TestWithParam<FilterCase> {};

// Bars separate names from patterns. A double bar at the end or a missing final bar is accepted. A
// name with no pattern after it, or an empty string, yields no entry.
TEST_P(ParseFileFilterTest, SplitsNamePatternPairs) {
    EXPECT_EQ(ParseFileFilter(CString(GetParam().pszFilter)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFileFilterTest,
    ::testing::Values(
        FilterCase{"OneEntry", "Quorvanta(*.prn)|*.prn|", {{"Quorvanta(*.prn)", "*.prn"}}},
        FilterCase{"TwoEntriesDoubleBarEnd",
                   "Images|*.png;*.bmp|All|*.*||",
                   {{"Images", "*.png;*.bmp"}, {"All", "*.*"}}},
        FilterCase{"NoClosingBar", "Raster|*.prn", {{"Raster", "*.prn"}}},
        FilterCase{"NameWithoutPatterns", "Nothing|", {}}, FilterCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class FileDialogTest : public ::testing::Test {
protected:
    // Clears the presenter after each test, so that a test's presenter or the Qt one never carries
    // over into the next test.
    void TearDown() override { SetFileDialogPresenter({}); }
};

// Whatever path the presenter returns becomes the path name, and its last component becomes the
// file name. The request carries "*.prn" as the bare extension "prn", and the flags as
// OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, which is 0x4 | 0x2 = 0x0006.
TEST_F(FileDialogTest, PresenterGetsTheRequestAndItsAnswerIsThePath) {
    FileDialogRequest seen;
    SetFileDialogPresenter([&seen](const FileDialogRequest& request) -> std::optional<CString> {
        seen = request;
        return CString("/data/jobs/Quorvanta.prn");
    });
    CFileDialog dialog(TRUE, "*.prn", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Quorvanta(*.prn)|*.prn|", nullptr, 0, TRUE);
    EXPECT_EQ(dialog.GetPathName(), CString());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), CString("/data/jobs/Quorvanta.prn"));
    EXPECT_EQ(dialog.GetFileName(), CString("Quorvanta.prn"));
    EXPECT_TRUE(seen.bOpen);
    EXPECT_EQ(seen.defaultExtension, CString("prn"));
    EXPECT_EQ(seen.dwFlags, 0x0006u);
    ASSERT_EQ(seen.filters.size(), 1u);
    EXPECT_EQ(seen.filters[0].patterns, CString("*.prn"));
}

TEST_F(FileDialogTest, CancelLeavesNoPath) {
    // A presenter that answers with no path turns the run into IDCANCEL and leaves the path empty.
    SetFileDialogPresenter([](const FileDialogRequest&) { return std::optional<CString>(); });
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
}

TEST_F(FileDialogTest, WithoutAScreenTheDialogIsCancelled) {
    // With no presenter installed at all, DoModal cancels instead of failing.
    SetFileDialogPresenter({});
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

class QtFileDialogTest : public FileDialogTest {
protected:
    // Installs the real Qt dialog and writes a one-byte file, so there is an existing file for the
    // dialog to choose.
    void SetUp() override {
        InstallQtFileDialog();
        m_path = std::filesystem::temp_directory_path() / "tintarium_dialog_test.prn";
        std::ofstream(m_path) << "x";
    }
    void TearDown() override {
        // The file is removed before the base class clears the presenter.
        std::filesystem::remove(m_path);
        FileDialogTest::TearDown();
    }
    std::filesystem::path m_path;
};

TEST_F(QtFileDialogTest, ShowsTheFilterAndReturnsTheChosenFile) {
    std::string filters;
    bool bChosen = false;
    // The callback runs while the Qt dialog is modal. It reads the filters the dialog shows and
    // picks the temporary file in it.
    RunWhenModal([&] {
        filters = ActiveFileDialogFilters();
        bChosen = ChooseFileInActiveDialog(m_path.string());
    });
    CFileDialog dialog(TRUE, "*.prn", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Quorvanta(*.prn)|*.prn|");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(bChosen);
    // Here the name is shown as it stands. In the next test, a name without parentheses gets its
    // patterns appended.
    EXPECT_EQ(filters, "Quorvanta(*.prn)");
    EXPECT_EQ(dialog.GetPathName(), CString(m_path.string()));
}

TEST_F(QtFileDialogTest, FilterNamesGetTheirPatternsShown) {
    std::string filters;
    RunWhenModal([&] {
        filters = ActiveFileDialogFilters();
        // Dismissing the dialog from inside the run must give IDCANCEL and no path.
        DismissActiveModal();
    });
    CFileDialog dialog(TRUE, nullptr, nullptr, 0, "Images|*.png;*.bmp|");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The patterns "*.png;*.bmp" are shown after the name in parentheses, separated by spaces
    // instead of semicolons.
    EXPECT_EQ(filters, "Images (*.png *.bmp)");
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
}

} // namespace
