/*
 * Checks that CString holds UTF-8 whether built from wide or narrow text, gives the same wide text
 * back, and treats a null char pointer as empty.
 */
#include "platform/CString.h"

#include <gtest/gtest.h>

TEST(CString, WideAndNarrowLiteralsGiveTheSameUtf8) {
    EXPECT_EQ(CString(L"文件名称为空"), CString("文件名称为空"));
    EXPECT_EQ(CString(L"abc").str(), "abc");
    EXPECT_EQ(CString(L"\U0001F600").str(), "\xF0\x9F\x98\x80");
}

TEST(CString, WideRoundTrip) {
    const wchar_t* text = L"   图层   RGB";
    EXPECT_EQ(CString(text).Wide(), std::wstring(text));
}

TEST(CString, EmptyAndNull) {
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_EQ(CString("ab").GetLength(), 2);
}
