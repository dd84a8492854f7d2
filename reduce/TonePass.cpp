/*
 * Gathers a pass's rows of keys for both jobs into a buffer of kBatchRows rows, then splits each
 * batch's plates between the calling thread and one worker, each running the shared ToneComparison
 * over its own plates. A caller writes a row through KeysA, KeysB or SetPacked, then calls
 * RowFilled. Every kBatchRows rows, and once more at Finish, RunBatch hands the batch out by
 * raising m_nBatch and waits until the worker's m_nDone matches it. The buffer and the centre
 * lists are rewritten only after that wait, so neither thread reads a row while it is being
 * replaced.
 */
#include "reduce/TonePass.h"

#include "reduce/RowDifference.h"

#include <algorithm>

TonePass::TonePass(int nPlates, int nRows, int nCommonWidth, int nSide, double dTone, int nTopKey,
                   Sink sink)
    : m_tone(nPlates, nRows, nCommonWidth, nSide, dTone, nTopKey), m_sink(std::move(sink)),
      m_nPlates(nPlates), m_nWidth(nCommonWidth), m_nRows(nRows),
      m_nKeysStride(static_cast<std::size_t>(nCommonWidth) + 8),
      m_keys(static_cast<std::size_t>(kBatchRows) * static_cast<std::size_t>(nPlates) * 2 *
             m_nKeysStride),
      m_packedDots(static_cast<std::size_t>(kBatchRows) * static_cast<std::size_t>(nPlates) * 2,
                   -1),
      m_centres(kBatchRows + 1), m_scratch(static_cast<std::size_t>(nPlates)),
      m_worker([this] { Work(); }) {}

TonePass::~TonePass() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

// Slots are ordered by row, then plate, then side. With 4 plates, the B side of row 1 of plate 2
// is (1 x 4 + 2) x 2 + 1 = 13.
std::size_t TonePass::SlotOf(int nRow, int nPlate, int nSide) const {
    return (static_cast<std::size_t>(nRow) * static_cast<std::size_t>(m_nPlates) +
            static_cast<std::size_t>(nPlate)) *
               2 +
           static_cast<std::size_t>(nSide);
}

// Marks the slot as holding keys, undoing a SetPacked left there by an earlier batch.
std::uint8_t* TonePass::Keys(int nPlate, int nSide) {
    const std::size_t nSlot = SlotOf(m_nGathered, nPlate, nSide);
    m_packedDots[nSlot] = -1;
    return &m_keys[nSlot * m_nKeysStride];
}

// Only the whole bytes of the stored row are copied: 13 dots take (13 + 7) / 8 = 2 bytes.
void TonePass::SetPacked(int nPlate, int nSide, const std::uint8_t* pBytes, int nDots) {
    const std::size_t nSlot = SlotOf(m_nGathered, nPlate, nSide);
    m_packedDots[nSlot] = nDots;
    std::copy_n(pBytes, (static_cast<std::size_t>(nDots) + 7) / 8, &m_keys[nSlot * m_nKeysStride]);
}

const std::uint8_t* TonePass::KeysOf(std::size_t nSlot, std::vector<std::uint8_t>& scratch) const {
    const std::uint8_t* pSlot = &m_keys[nSlot * m_nKeysStride];
    const int nDots = m_packedDots[nSlot];
    if (nDots < 0) return pSlot;
    // Unpacked here, on the thread comparing the plate: the keys 0 and 1, blank past the dots.
    scratch.resize(m_nKeysStride);
    RowDifference::UnpackBits(pSlot, static_cast<std::size_t>(nDots), scratch.data(), 1);
    std::fill(scratch.begin() + nDots, scratch.end(), 0);
    return scratch.data();
}

// The caller must already have filled the slots of row m_nGathered; the increment below moves the
// next row's writes past them.
void TonePass::RowFilled(int y) {
    if (m_nGathered == 0) m_nFirstRow = y;
    // The centres are the pass's, not a plate's: settled here, once.
    m_centres[static_cast<std::size_t>(m_nGathered)].clear();
    for (int yc; (yc = m_tone.NextCentre(y, false)) >= 0;)
        m_centres[static_cast<std::size_t>(m_nGathered)].push_back(yc);
    if (++m_nGathered == kBatchRows) RunBatch(false);
}

void TonePass::Finish() {
    RunBatch(true);
}

// At Finish the centres still open at the bottom edge go into the extra list, which is read after
// every gathered row; on a full batch that list stays empty. A Finish with no rows gathered still
// runs and only emits those centres.
void TonePass::RunBatch(bool bLast) {
    m_centres[kBatchRows].clear();
    if (bLast)
        for (int yc; (yc = m_tone.NextCentre(m_nRows, true)) >= 0;)
            m_centres[kBatchRows].push_back(yc);
    {
        std::lock_guard lock(m_mutex);
        ++m_nBatch;
    }
    m_wake.notify_all();
    // This thread compares the first plates while the worker, woken above, compares the rest.
    RunPlates(0, MainPlates());
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_nDone == m_nBatch; });
    // This reset comes only after the worker is done, because its RunPlates reads m_nGathered and
    // the slots.
    m_nGathered = 0;
}

int TonePass::MainPlates() const {
    // Half each: this thread also reads and unpacks every row, but a worker with more plates
    // than it waits on it as often as not (measured).
    return m_nPlates / 2;
}

void TonePass::RunPlates(int nFrom, int nTo) {
    for (int l = nFrom; l < nTo; ++l) {
        // Each plate has its own scratch, so the two threads never share one.
        Scratch& scratch = m_scratch[static_cast<std::size_t>(l)];
        const auto centres = [&](const std::vector<int>& ycs) {
            for (const int yc : ycs) {
                scratch.at.clear();
                scratch.moreInA.clear();
                m_tone.ChangedAt(l, yc, scratch.at, scratch.moreInA);
                m_sink(l, yc, scratch.at, scratch.moreInA);
            }
        };
        // Row r's centres are read right after row r is added, since their windows are complete
        // only then; this keeps each plate's rows in order at the sink.
        for (int r = 0; r < m_nGathered; ++r) {
            m_tone.AddRow(l, m_nFirstRow + r, KeysOf(SlotOf(r, l, 0), scratch.keysA),
                          KeysOf(SlotOf(r, l, 1), scratch.keysB));
            centres(m_centres[static_cast<std::size_t>(r)]);
        }
        centres(m_centres[kBatchRows]);
    }
}

void TonePass::Work() {
    // The last batch this worker took; a new batch shows as m_nBatch moving past it.
    std::uint64_t nSeen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_bStop || m_nBatch != nSeen; });
            // A stop is honoured even when a batch is still pending.
            if (m_bStop) return;
            nSeen = m_nBatch;
        }
        RunPlates(MainPlates(), m_nPlates);
        {
            std::lock_guard lock(m_mutex);
            m_nDone = nSeen;
        }
        m_wake.notify_all();
    }
}
