// The parts of the tool that carry its own logic: JSON text and the progress line.
#include "cli/Progress.h"
#include "platform/JsonWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

// pName becomes the generated test's name through the lambda given at instantiation.
struct EscapeCase {
    const char* pName;
    std::string sIn;
    std::string sOut;
};

class JsonEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTest, ProducesValidJsonStringBodies) {
    EXPECT_EQ(JsonEscape(GetParam().sIn), GetParam().sOut);
}

const EscapeCase kEscapeCases[] = {
    {"Plain", "demo/Quorvanta.prn", "demo/Quorvanta.prn"},
    {"QuoteAndBackslash", "a\"b\\c", "a\\\"b\\\\c"},
    {"ControlCharacters", std::string("a\nb\tc\x01\0", 7), "a\\nb\\tc\\u0001\\u0000"},
    {"ChineseText", "文件长度不足", "文件长度不足"},
    {"InvalidUtf8",
     "a\xff"
     "b\xc3",
     "a\\ufffdb\\ufffd"},
    {"OverlongEncoding", "\xc0\xaf", "\\ufffd\\ufffd"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonEscapeTest, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// Each level indents two more spaces, and a comma follows every element but the last. An empty
// array stays "[]" on the key's line. Number(2.5, 2) prints two decimals, "2.50". The outer object
// ends with a newline.
TEST(JsonWriterTest, NestsWithCommasAndIndentation) {
    std::string s;
    JsonWriter json(s);
    json.BeginObject();
    json.Key("a");
    json.BeginArray();
    json.Integer(-1);
    json.Number(2.5, 2);
    json.EndArray();
    json.Key("b");
    json.BeginArray();
    json.EndArray();
    json.Key("c");
    json.Null();
    json.EndObject();
    EXPECT_EQ(s, "{\n  \"a\": [\n    -1,\n    2.50\n  ],\n  \"b\": [],\n  \"c\": null\n}\n");
}

// An inline object keeps all its contents, nested arrays too, on one line with ", " between them.
// An inline object inside an ordinary array still takes its own indented line.
TEST(JsonWriterTest, InlineObjectsStayOnTheirLineWithEverythingInside) {
    std::string s;
    JsonWriter json(s);
    json.BeginObject();
    json.Key("row");
    json.BeginObject(JsonWriter::Layout::kInline);
    json.Key("x");
    json.Integer(1);
    json.Key("list");
    json.BeginArray();
    json.String("a");
    json.Bool(true);
    json.EndArray();
    json.EndObject();
    json.Key("rows");
    json.BeginArray();
    json.BeginObject(JsonWriter::Layout::kInline);
    json.EndObject();
    json.EndArray();
    json.EndObject();
    EXPECT_EQ(
        s, "{\n  \"row\": {\"x\": 1, \"list\": [\"a\", true]},\n  \"rows\": [\n    {}\n  ]\n}\n");
}

// Reads the whole file from its start without truncating it, so a later call also sees what
// earlier calls saw.
std::string Captured(std::FILE* pFile) {
    std::fflush(pFile);
    std::rewind(pFile);
    std::string s;
    for (int c; (c = std::fgetc(pFile)) != EOF;)
        s += static_cast<char>(c);
    return s;
}

// pFile is captured twice. The second expectation equals the long-work text alone only because the
// first capture found the file empty.
TEST(ProgressTest, DrawsAndClearsOneLineOnlyWhenEnabledAndDue) {
    std::FILE* pFile = std::tmpfile();
    ASSERT_NE(pFile, nullptr);
    {
        // Disabled, it writes nothing even with no delay and a long job.
        Progress quiet(pFile, false, std::chrono::seconds(0));
        quiet.Begin("reading", Progress::kLongWorkBytes);
        quiet.Update(1, 2);
    }
    {
        Progress early(pFile, true, std::chrono::hours(1));
        early.Begin("short work");
        early.Update(1, 2);
    }
    EXPECT_EQ(Captured(pFile), "");
    {
        Progress early(pFile, true, std::chrono::hours(1));
        early.Begin("long work", Progress::kLongWorkBytes); // shown at once: it cannot report later
    }
    // Drawing writes a carriage return and erase-line before the text; the same pair clears the
    // line when the object is destroyed.
    EXPECT_EQ(Captured(pFile), "\r\033[Klong work ...\r\033[K");
    std::FILE* pDue = std::tmpfile();
    {
        Progress due(pDue, true, std::chrono::seconds(0));
        due.Begin("dithering");
        due.Update(4, 4); // the end is always drawn
    }
    const std::string sDue = Captured(pDue);
    EXPECT_NE(sDue.find("dithering 100 %"), std::string::npos) << sDue;
    // The last four bytes are the clearing pair: \r, ESC, '[' and 'K'.
    EXPECT_EQ(sDue.substr(sDue.size() - 4), "\r\033[K");
    std::fclose(pFile);
    std::fclose(pDue);
}

} // namespace
