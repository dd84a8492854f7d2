/*
 * Checks that AfxMessageBox passes its text to a replaceable presenter, that
 * SetMessageBoxPresenter returns the previous presenter for restoring, and that the restored one
 * writes the text and a newline to stderr.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <vector>

TEST(MessageBox, PresenterIsReplaceableAndRestorable) {
    std::vector<std::string> seen;
    auto previous = SetMessageBoxPresenter([&](const CString& text, UINT) {
        seen.push_back(text.str());
        return IDOK;
    });
    EXPECT_EQ(AfxMessageBox(CString("没找到对应的文件!")), IDOK);
    SetMessageBoxPresenter(previous);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "没找到对应的文件!");
    testing::internal::CaptureStderr();
    AfxMessageBox(CString("to stderr"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
    EXPECT_EQ(seen.size(), 1u);
}
