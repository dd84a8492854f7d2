/*
 * Converts between wide text and the UTF-8 that CString keeps. Wide text is encoded one code point
 * at a time. Wide() decodes the UTF-8 back, one character per lead byte.
 */
#include "platform/CString.h"

namespace {

// Chooses one to four bytes by the code point's range; U+00E9, for example, gives 0xC0|(0xE9>>6) =
// C3 and 0x80|(0xE9&0x3F) = A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

CString::CString(const wchar_t* psz) {
    if (!psz) return;
    for (; *psz; ++psz) {
        auto cp = static_cast<char32_t>(*psz);
        // Surrogates and values past U+10FFFF have no UTF-8 form and become U+FFFD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        AppendUtf8(m_str, cp);
    }
}

std::wstring CString::Wide() const {
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(m_str.data());
    const auto* end = p + m_str.size();
    while (p < end) {
        char32_t cp = *p;
        // The lead byte sets how many continuation bytes follow, and the mask keeps its payload
        // bits; C3 A9 gives 0xC3&0x1F = 3, then (3<<6)|0x29 = 0xE9.
        int extra = cp < 0x80 ? 0 : cp < 0xE0 ? 1 : cp < 0xF0 ? 2 : 3;
        cp &= extra == 0 ? 0x7F : (0x3F >> extra);
        ++p;
        // A sequence cut short by the end of the text stops there with the bits gathered so far.
        for (int i = 0; i < extra && p < end; ++i, ++p)
            cp = (cp << 6) | (*p & 0x3F);
        out += static_cast<wchar_t>(cp);
    }
    return out;
}
