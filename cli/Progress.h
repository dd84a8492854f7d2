#pragma once
// Progress of long work on standard error, shown only when it is a terminal (or when asked) and
// only once the work has run for about a second (or a phase is known to be long), so quick runs
// stay silent. On a terminal one line is redrawn in place; elsewhere (a log file, a pipe) plain
// lines are written, at most about one a second.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class Progress {
public:
    using Clock = std::chrono::steady_clock;

    // Progress on standard error when it is a terminal or bAsked, silent otherwise.
    static Progress ForStandardError(bool bAsked = false);
    // Draws on `pOut` when bEnabled, once `delay` has passed since construction: redrawing one
    // line when bTerminal, else in plain lines.
    Progress(std::FILE* pOut, bool bEnabled, Clock::duration delay = std::chrono::seconds(1),
             bool bTerminal = true);
    ~Progress() { Finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Starts a phase. A phase of nWorkBytes at or above kLongWorkBytes (about a second of work,
    // done in one call that cannot report on its way) is shown at once.
    void Begin(std::string_view sLabel, std::uint64_t nWorkBytes = 0);
    // Reports nDone of nTotal units of the current phase; redraws at most a few times a second.
    void Update(std::uint64_t nDone, std::uint64_t nTotal);
    // Clears the progress line, if one was drawn.
    void Finish();

    static constexpr std::uint64_t kLongWorkBytes = 256ull << 20;

private:
    bool Due() const;
    void Draw(const std::string& sText);

    std::FILE* m_pOut;
    bool m_bEnabled;
    bool m_bTerminal;
    Clock::time_point m_start;
    Clock::duration m_delay;
    Clock::time_point m_lastDraw{};
    std::string m_sLabel;
    bool m_bLineShown = false;
};
