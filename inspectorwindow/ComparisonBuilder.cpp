/*
 * Compares two jobs on a worker thread in a single pass. Start stops any earlier pass, gives the
 * new one its own cancel flag and runs Compare on a std::thread; progress and the outcome are
 * posted back to the builder's thread as queued calls, which stay silent once the flag is set.
 * Compare walks both files row by row through one RowCursor each. For each plate it diffs the row,
 * counts the changed dots and feeds their runs to ChangeRegions, then passes every plate's row to
 * DifferenceLevels. Stop sets the flag and joins, so the thread never outlives the builder.
 */
#include "inspectorwindow/ComparisonBuilder.h"

#include "inspect/ComparisonFit.h"
#include "inspect/DotDifference.h"
#include "platform/CFileException.h"
#include "prn/PrnBandReader.h"

#include <QMetaObject>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

// Rows between progress reports and cancellation checks.
constexpr int kRowsPerCheck = 64;

// The rows of a job in order, from the bands of one pass.
class RowCursor {
public:
    explicit RowCursor(PrnBandReader& reader) : m_reader(reader) {}

    // Row y of every layer into pp (nullptr past the job's last row); false when the reader
    // failed before reaching it.
    bool Rows(int y, std::array<const std::uint8_t*, kPrnMaxLayers>& pp) {
        // Layers the job lacks, and rows past its height, stay null.
        pp.fill(nullptr);
        const PrnHeader& h = m_reader.GetHeader();
        if (y >= static_cast<int>(h.nHeight)) return true;
        // The cursor only moves forward, so rows must be asked for in rising order.
        while (static_cast<std::uint64_t>(y) >= m_band.nFirstRow + m_band.nRows)
            if (!m_reader.Next(m_band)) return false;
        const std::size_t i = static_cast<std::size_t>(y) - m_band.nFirstRow;
        // Layers beyond nColor or kPrnMaxLayers are left null.
        for (std::uint32_t l = 0; l < h.nColor && l < kPrnMaxLayers; ++l)
            pp[l] = m_band.HasLayer(l) ? m_band.Row(l, i) : nullptr;
        return true;
    }

private:
    PrnBandReader& m_reader;
    PrnBand m_band;
};

// The changed dots of a row as runs of dots at most the regions' reach apart.
void RunsOf(const std::uint8_t* pChanges, int n, std::vector<ChangeRegions::Run>& runs) {
    runs.clear();
    int x = 0;
    while (x < n) {
        // Whole 8-byte words of zeros are skipped at once; a nonzero word, or a tail shorter than
        // 8, is scanned byte by byte.
        if (x + 8 <= n) {
            std::uint64_t nWord = 0;
            std::memcpy(&nWord, pChanges + x, 8);
            if (nWord == 0) {
                x += 8;
                continue;
            }
        }
        const int nEnd = std::min(n, x + 8);
        for (; x < nEnd; ++x) {
            if (pChanges[x] == 0) continue;
            // A gap counts from the last run's end x1, while nDots counts only the changed dots.
            // With kReach at least 2, changed dots at 3 and 5 make one run from 3 to 5 with 2
            // dots.
            if (!runs.empty() && x - runs.back().x1 <= ChangeRegions::kReach) {
                runs.back().x1 = x;
                ++runs.back().nDots;
            } else {
                runs.push_back({x, x, 1});
            }
        }
    }
}

std::string Refusal(const InspectedJob& job, const PrnBandReader& reader) {
    const char* pszWhy = reader.GetRefusal();
    // A reader giving no reason gets the general message.
    return std::string(static_cast<const char*>(job.stored->Path())) + ": " +
           (pszWhy ? pszWhy : "the file could not be read to its end");
}

} // namespace

ComparisonBuilder::ComparisonBuilder(QObject* pParent) : QObject(pParent) {}

ComparisonBuilder::~ComparisonBuilder() {
    Stop();
}

void ComparisonBuilder::Stop() {
    // Only the current pass's flag is set. Queued calls of that pass hold their own copy of it, so
    // after the reset they still see it set.
    if (m_cancel) m_cancel->store(true);
    if (m_thread.joinable()) m_thread.join();
    m_cancel.reset();
}

void ComparisonBuilder::Start(const InspectedJob& a, const InspectedJob& b,
                              const DifferenceLevels::Plan& plan) {
    Stop();
    // Each pass gets a fresh flag, captured by copy, so setting one pass's flag never silences a
    // later pass.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    m_bRunning = true;
    m_thread = std::thread([this, a, b, plan, cancel] {
        // Reported by the percent, so that the window's queue is not flooded.
        const auto progress = [this, cancel, nLast = -1](double dDone) mutable {
            // Progress is posted only when the whole percent changes: 0.123 and then 0.127 both
            // give 12, so only the first is posted.
            const int nPercent = static_cast<int>(dDone * 100);
            if (nPercent == nLast) return;
            nLast = nPercent;
            QMetaObject::invokeMethod(
                this,
                [this, cancel, dDone] {
                    if (!cancel->load()) emit Progress(dDone);
                },
                Qt::QueuedConnection);
        };
        std::string sError;
        std::shared_ptr<const ComparisonResult> result =
            Compare(a, b, plan, *cancel, progress, sError);
        // Queued to the window's thread; a stop joins this thread first, so `this` is alive.
        QMetaObject::invokeMethod(
            this,
            [this, result, cancel, sError] {
                // Busy stays true until this queued call runs, even for a cancelled pass.
                m_bRunning = false;
                if (cancel->load()) return;
                if (result)
                    emit Ready(result);
                else
                    emit Failed(QString::fromStdString(sError));
            },
            Qt::QueuedConnection);
    });
}

std::shared_ptr<const ComparisonResult>
ComparisonBuilder::Compare(const InspectedJob& a, const InspectedJob& b,
                           const DifferenceLevels::Plan& plan, const std::atomic<bool>& cancel,
                           const std::function<void(double)>& progress, std::string& sError) {
    // Both jobs must have stored files and no problem reported.
    if (!a.stored || !b.stored || !a.Problem().empty() || !b.Problem().empty()) {
        sError = "both jobs must be read from their files";
        return nullptr;
    }
    try {
        PrnBandReader readerA, readerB;
        if (!a.stored->OpenBandReader(readerA)) {
            sError = Refusal(a, readerA);
            return nullptr;
        }
        if (!b.stored->OpenBandReader(readerB)) {
            sError = Refusal(b, readerB);
            return nullptr;
        }
        // The comparison covers the larger size and the larger layer count, capped at 8. For
        // example, 100 x 50 with 4 layers against 120 x 40 with 6 gives 120 x 50 with 6 plates.
        const int nWidth = std::max(a.Width(), b.Width());
        const int nHeight = std::max(a.Height(), b.Height());
        const int nPlates = std::min(std::max(a.LayerCount(), b.LayerCount()), 8);
        auto levels = std::make_shared<DifferenceLevels>(nWidth, nHeight, nPlates, plan);
        const DotDifference difference(a.nColorBit, b.nColorBit);
        // Holds one row per plate and is reused for every row; plateChanges points into it for
        // levels->AddRow.
        std::vector<std::uint8_t> changes(static_cast<std::size_t>(nWidth) *
                                          static_cast<std::size_t>(nPlates));
        auto result = std::make_shared<ComparisonResult>();
        result->plates.resize(static_cast<std::size_t>(nPlates));
        std::vector<ChangeRegions> regions(static_cast<std::size_t>(nPlates),
                                           ChangeRegions(kKeptRegions));
        std::vector<ChangeRegions::Run> runs;
        std::array<const std::uint8_t*, kPrnMaxLayers> rowsA{}, rowsB{}, plateChanges{};
        RowCursor cursorA(readerA), cursorB(readerB);
        for (int y = 0; y < nHeight; ++y) {
            // Cancellation and progress are checked at rows 0, 64, 128 and so on. A cancel returns
            // nothing and leaves sError empty.
            if (y % kRowsPerCheck == 0) {
                if (cancel.load(std::memory_order_relaxed)) return nullptr;
                if (progress) progress(static_cast<double>(y) / nHeight);
            }
            if (!cursorA.Rows(y, rowsA)) {
                sError = Refusal(a, readerA);
                return nullptr;
            }
            if (!cursorB.Rows(y, rowsB)) {
                sError = Refusal(b, readerB);
                return nullptr;
            }
            for (int p = 0; p < nPlates; ++p) {
                const auto l = static_cast<std::size_t>(p);
                // A plate past one job's layer count is passed as null with width 0.
                const std::uint8_t* pA = p < a.LayerCount() ? rowsA[l] : nullptr;
                const std::uint8_t* pB = p < b.LayerCount() ? rowsB[l] : nullptr;
                std::uint8_t* pOut = changes.data() + l * static_cast<std::size_t>(nWidth);
                difference.Row(pA, pA ? a.Width() : 0, pB, pB ? b.Width() : 0, nWidth, pOut);
                plateChanges[l] = pOut;
                RunsOf(pOut, nWidth, runs);
                // The plate's changed-dot count is the sum of the runs' nDots.
                for (const ChangeRegions::Run& run : runs)
                    result->plates[l].nChanged += run.nDots;
                regions[l].AddRow(y, runs);
            }
            levels->AddRow(y, plateChanges.data(), nWidth);
        }
        // Finish is called before Count and Largest are read.
        for (std::size_t l = 0; l < regions.size(); ++l) {
            regions[l].Finish();
            result->plates[l].nRegions = regions[l].Count();
            result->plates[l].regions = regions[l].Largest();
        }
        levels->Finish();
        result->levels = std::move(levels);
        return result;
    } catch (const std::bad_alloc&) {
        sError = "not enough memory for the comparison";
    } catch (const CFileException& e) {
        sError = e.what();
    }
    return nullptr;
}
