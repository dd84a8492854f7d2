/*
 * Writes indented JSON text into a caller's string as values are pushed in order. Every value call
 * starts with BeforeValue: right after a Key, the value stays on the key's line; otherwise a comma
 * is added when the container already holds a value, and a new line is indented two spaces per
 * open level. Open and Close keep the stack of open containers with their value counts, so an
 * empty container closes as {} or [] on one line. Text goes through JsonEscape.
 */
#include "cli/JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence starting at p (at most n bytes), or 0 when it is invalid.
size_t Utf8Length(const unsigned char* p, size_t n) {
    unsigned char c = p[0];
    size_t nLen = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
    if (nLen == 0 || nLen > n) return 0;
    // The lead byte keeps 7 - nLen payload bits: 0x1F for two-byte sequences, 0x0F for three, 0x07
    // for four.
    std::uint32_t cp = nLen == 1 ? c : c & (0x7F >> nLen);
    for (size_t i = 1; i < nLen; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), values past U+10FFFF, and
    // the surrogate range.
    if (cp < kMin[nLen] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return nLen;
}

} // namespace

std::string JsonEscape(std::string_view sText) {
    std::string sOut;
    sOut.reserve(sText.size());
    const auto* p = reinterpret_cast<const unsigned char*>(sText.data());
    size_t n = sText.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            sOut += '\\';
            sOut += static_cast<char>(c);
        } else if (c == '\n') {
            sOut += "\\n";
        } else if (c == '\t') {
            sOut += "\\t";
        } else if (c == '\r') {
            sOut += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            sOut += buf;
        } else if (c >= 0x80) {
            size_t nLen = Utf8Length(p + i, n - i);
            // Each byte that starts no valid sequence becomes one U+FFFD and scanning resumes at
            // the next byte, so a lone continuation byte costs exactly one replacement.
            if (nLen == 0) {
                sOut += "\\ufffd";
                ++i;
                continue;
            }
            sOut.append(sText.substr(i, nLen));
            i += nLen;
            continue;
        } else {
            sOut += static_cast<char>(c);
        }
        ++i;
    }
    return sOut;
}

void JsonWriter::NewLine() {
    m_sOut += '\n';
    m_sOut.append(2 * m_levels.size(), ' ');
}

void JsonWriter::BeforeValue() {
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (!m_levels.empty()) {
        // A key counts as its object's value here, and the value that follows it skips this step
        // through m_bAfterKey.
        if (m_levels.back().nCount++ > 0) m_sOut += ',';
        NewLine();
    }
}

void JsonWriter::Open(char c) {
    BeforeValue();
    m_sOut += c;
    m_levels.push_back({c == '{', 0});
}

void JsonWriter::Close(char c) {
    bool bEmpty = m_levels.back().nCount == 0;
    m_levels.pop_back();
    // An empty container closes on its opening line, and the outermost close ends the text with a
    // newline.
    if (!bEmpty) NewLine();
    m_sOut += c;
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
    // JSON has no NaN or infinity, so such a value is written as null.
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
