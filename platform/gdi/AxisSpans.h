#pragma once
// Along one axis of a stretch: which target pixels are drawn and the source span under each.
// Destination pixel i of the destination run covers source pixels
// [srcPos + i*srcLen/destLen, max(srcPos + (i+1)*srcLen/destLen, that start + 1)) in exact integer
// arithmetic (box spans), or only the first of them (nearest pixel). A pixel is drawn when it
// lies on the target and its span, clipped to the source, is not empty.
#include <cstdint>
#include <vector>

class AxisSpans {
public:
    // Returns false (and no spans) when nothing along this axis is drawn.
    bool Build(std::int64_t destPos, std::int64_t destLen, std::int64_t targetLen,
               std::int64_t srcPos, std::int64_t srcLen, std::int64_t sourceLen, bool boxSpans);

    int Count() const { return static_cast<int>(m_start.size()); }
    bool IsEmpty() const { return m_start.empty(); }
    // Target coordinate of the first drawn pixel.
    int FirstTarget() const { return m_firstTarget; }
    // The clipped source span of drawn pixel i (0 = the first drawn one).
    int Start(int i) const { return m_start[i]; }
    int End(int i) const { return m_end[i]; }
    const int* Starts() const { return m_start.data(); }
    const int* Ends() const { return m_end.data(); }
    // The source pixels any span covers: [Lowest(), Highest()).
    int Lowest() const { return m_start.front(); }
    int Highest() const { return m_end.back(); }
    int LongestSpan() const { return m_longest; }
    // Moves every span by -offset (for drawing from a copy of the covered source pixels).
    void ShiftSource(int offset);

private:
    int m_firstTarget = 0;
    int m_longest = 0;
    std::vector<int> m_start;
    std::vector<int> m_end;
};
