#include "platform/EscapedText.h"

#include <cstdint>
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
    std::uint32_t cp = nLen == 1 ? c : c & (0x7F >> nLen);
    for (size_t i = 1; i < nLen; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[nLen] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return nLen;
}

void AppendFormatted(std::string& sOut, const char* pszFormat, unsigned n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, pszFormat, n);
    sOut += buf;
}

// Appends the control character c (a C0 code, DEL or a C1 code point) as JSON escapes it.
void AppendControl(std::string& sOut, unsigned c) {
    if (c == '\n')
        sOut += "\\n";
    else if (c == '\t')
        sOut += "\\t";
    else if (c == '\r')
        sOut += "\\r";
    else
        AppendFormatted(sOut, "\\u%04x", c);
}

enum class Escaping { kJson, kTerminal };

std::string Escaped(std::string_view sText, Escaping eFor) {
    std::string sOut;
    sOut.reserve(sText.size());
    const auto* p = reinterpret_cast<const unsigned char*>(sText.data());
    const size_t n = sText.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (eFor == Escaping::kJson && (c == '"' || c == '\\')) {
            sOut += '\\';
            sOut += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            AppendControl(sOut, c);
        } else if (c >= 0x80) {
            const size_t nLen = Utf8Length(p + i, n - i);
            if (nLen == 0) {
                if (eFor == Escaping::kJson)
                    sOut += "\\ufffd";
                else
                    AppendFormatted(sOut, "\\x%02x", c);
                ++i;
                continue;
            }
            // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F; terminals obey some of them.
            if (eFor == Escaping::kTerminal && c == 0xC2 && p[i + 1] < 0xA0)
                AppendControl(sOut, p[i + 1]);
            else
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

} // namespace

std::string JsonEscape(std::string_view sText) {
    return Escaped(sText, Escaping::kJson);
}

std::string PrintableText(std::string_view sText) {
    return Escaped(sText, Escaping::kTerminal);
}
