#include "color/LightToInkTable.h"

const LightToInkTable& LightToInkTable::Get() {
    static const LightToInkTable table;
    return table;
}

LightToInkTable::LightToInkTable() : m_ink{} {
    for (unsigned nMax = 0; nMax < 256; ++nMax) {
        // Division by 255 is monotonic, so the largest scaled primary is the scaled largest byte.
        const float fMax = nMax / 255.0f;
        const float k = 1.0f - fMax;
        m_black[nMax] = static_cast<std::uint8_t>(255.0f * k);
        // With all primaries 0 (k == 1) the coloured inks stay 0 instead of dividing by zero.
        if (k == 1.0f) continue;
        for (unsigned v = 0; v <= nMax; ++v) {
            const float f = v / 255.0f;
            const float c = ((1.0f - f) - k) / (1.0f - k);
            m_ink[(nMax << 8) + v] = static_cast<std::uint8_t>(255.0f * c);
        }
    }
}
