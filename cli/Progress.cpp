/*
 * Decides when progress is drawn: nothing until the delay since construction has passed, unless
 * Begin is told of work of at least kLongWorkBytes, and then at most one draw per interval. On a
 * terminal each draw returns to the line's start and erases it, so Finish erases it once more;
 * elsewhere each draw is a line of its own, which Finish leaves in place.
 */
#include "cli/Progress.h"

#include "platform/EscapedText.h"

#include <unistd.h>

Progress Progress::ForStandardError(bool bAsked) {
    const bool bTerminal = ::isatty(STDERR_FILENO) == 1;
    return Progress(stderr, bTerminal || bAsked, std::chrono::seconds(1), bTerminal);
}

Progress::Progress(std::FILE* pOut, bool bEnabled, Clock::duration delay, bool bTerminal)
    : m_pOut(pOut), m_bEnabled(bEnabled), m_bTerminal(bTerminal), m_start(Clock::now()),
      m_delay(delay) {}

bool Progress::Due() const {
    return m_bEnabled && Clock::now() - m_start >= m_delay;
}

void Progress::Begin(std::string_view sLabel, std::uint64_t nWorkBytes) {
    m_sLabel = sLabel;
    if (m_bEnabled && (nWorkBytes >= kLongWorkBytes || Due())) Draw(m_sLabel + " ...");
}

void Progress::Update(std::uint64_t nDone, std::uint64_t nTotal) {
    if (!Due() || nTotal == 0) return;
    Clock::time_point now = Clock::now();
    // A line in a log stays there: fewer of them than redraws of a terminal's line.
    const auto interval = m_bTerminal ? std::chrono::milliseconds(200) : std::chrono::seconds(1);
    // A report inside the interval is skipped unless the phase is complete, so once progress is
    // due a finished phase is drawn at 100 %.
    if (m_bLineShown && now - m_lastDraw < interval && nDone < nTotal) return;
    unsigned nPercent = static_cast<unsigned>(nDone * 100 / nTotal);
    Draw(m_sLabel + " " + std::to_string(nPercent) + " %");
}

void Progress::Finish() {
    if (!m_bLineShown) return;
    if (!m_bTerminal) {
        m_bLineShown = false;
        return;
    }
    std::fputs("\r\033[K", m_pOut);
    std::fflush(m_pOut);
    m_bLineShown = false;
}

void Progress::Draw(const std::string& sText) {
    std::fprintf(m_pOut, m_bTerminal ? "\r\033[K%s" : "%s\n", PrintableText(sText).c_str());
    std::fflush(m_pOut);
    m_lastDraw = Clock::now();
    m_bLineShown = true;
}
