#pragma once
// A small writer of indented JSON text: objects, arrays, strings, numbers, booleans and null.
#include "platform/EscapedText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(std::string& sOut) : m_sOut(sOut) {}

    // An object or array laid out on lines of their own, one value a line, or inline: on the
    // line where it starts, its values separated by ", " (and every value inside it inline too).
    enum class Layout { kLines, kInline };
    void BeginObject(Layout eLayout = Layout::kLines) { Open('{', eLayout); }
    void EndObject() { Close('}'); }
    void BeginArray(Layout eLayout = Layout::kLines) { Open('[', eLayout); }
    void EndArray() { Close(']'); }
    // Names the next value of the enclosing object.
    void Key(std::string_view sKey);

    // Text as UTF-8; bytes that are not valid UTF-8 become U+FFFD.
    void String(std::string_view sText);
    void Integer(std::int64_t n);
    void Unsigned(std::uint64_t n);
    // A number with a fixed count of decimals.
    void Number(double d, int nDecimals);
    void Bool(bool b);
    void Null();

private:
    void BeforeValue();
    void Open(char c, Layout eLayout);
    void Close(char c);
    void NewLine();

    struct Level {
        bool bObject;
        int nCount;
        bool bInline;
    };
    std::string& m_sOut;
    std::vector<Level> m_levels;
    bool m_bAfterKey = false;
};
