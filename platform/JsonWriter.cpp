/*
 * Appends JSON to the caller's string, using a stack of open levels to choose separators and
 * indentation. Every value first calls BeforeValue. It puts a comma and a new line before each
 * value but the first of its level, or ", " on an inline level.
 */
#include "platform/JsonWriter.h"

#include <cmath>
#include <cstdio>

void JsonWriter::NewLine() {
    m_sOut += '\n';
    m_sOut.append(2 * m_levels.size(), ' ');
}

// A value that follows a key stays on the key's line, and a top-level value needs no separator.
void JsonWriter::BeforeValue() {
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (m_levels.empty()) return;
    Level& level = m_levels.back();
    if (level.bInline) {
        if (level.nCount++ > 0) m_sOut += ", ";
        return;
    }
    if (level.nCount++ > 0) m_sOut += ',';
    NewLine();
}

void JsonWriter::Open(char c, Layout eLayout) {
    BeforeValue();
    m_sOut += c;
    // Once a level is inline, every level nested inside it is inline too.
    const bool bInline =
        eLayout == Layout::kInline || (!m_levels.empty() && m_levels.back().bInline);
    m_levels.push_back({c == '{', 0, bInline});
}

void JsonWriter::Close(char c) {
    const Level level = m_levels.back();
    m_levels.pop_back();
    // An empty container closes right after it opens, giving {} or [].
    if (level.nCount > 0 && !level.bInline) NewLine();
    m_sOut += c;
    // Closing the outermost value ends the line.
    if (m_levels.empty()) m_sOut += '\n';
}

void JsonWriter::Key(std::string_view sKey) {
    BeforeValue();
    m_sOut += '"';
    m_sOut += JsonEscape(sKey);
    m_sOut += "\": ";
    m_bAfterKey = true;
}

void JsonWriter::String(std::string_view sText) {
    BeforeValue();
    m_sOut += '"';
    m_sOut += JsonEscape(sText);
    m_sOut += '"';
}

void JsonWriter::Integer(std::int64_t n) {
    BeforeValue();
    m_sOut += std::to_string(n);
}

void JsonWriter::Unsigned(std::uint64_t n) {
    BeforeValue();
    m_sOut += std::to_string(n);
}

void JsonWriter::Number(double d, int nDecimals) {
    // NaN and infinity have no JSON form, so they are written as null.
    if (!std::isfinite(d)) return Null();
    BeforeValue();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", nDecimals, d);
    m_sOut += buf;
}

void JsonWriter::Bool(bool b) {
    BeforeValue();
    m_sOut += b ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    m_sOut += "null";
}
