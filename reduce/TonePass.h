#pragma once
// Runs a ToneComparison over the rows of a pass on two threads: rows are gathered in batches of
// kBatchRows, and each batch's plates are shared between this thread and a worker of the pass's
// own (the plates' windows are independent), the worker taking the second half of them. What each
// plate's windows find goes to the sink, from whichever thread compares that plate, rows in order
// for each plate.
#include "reduce/ToneComparison.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TonePass {
public:
    static constexpr int kBatchRows = 16;

    // The changed dots of centre row yc of a plate, and whether A has more ink at each.
    using Sink = std::function<void(int nPlate, int yc, const std::vector<int>& at,
                                    const std::vector<bool>& moreInA)>;

    // As ToneComparison takes them.
    TonePass(int nPlates, int nRows, int nCommonWidth, int nSide, double dTone, int nTopKey,
             Sink sink);
    ~TonePass();
    TonePass(const TonePass&) = delete;
    TonePass& operator=(const TonePass&) = delete;

    // Where the keys of the next row of plate nPlate go: nCommonWidth keys, and room for 8 more.
    std::uint8_t* KeysA(int nPlate) { return Keys(nPlate, 0); }
    std::uint8_t* KeysB(int nPlate) { return Keys(nPlate, 1); }
    // Instead of keys, the next row's nDots dots of one bit as stored (keys 0 and 1, blank past
    // them): unpacked later on the thread that compares the plate.
    void SetPacked(int nPlate, int nSide, const std::uint8_t* pBytes, int nDots);
    // Every plate's keys of row y are in (rows in order from 0).
    void RowFilled(int y);
    // After the last row: the rows still gathered, and the centres at the bottom edge.
    void Finish();

private:
    struct Scratch {
        std::vector<std::uint8_t> keysA, keysB; // a stored row unpacked
        std::vector<int> at;
        std::vector<bool> moreInA;
    };
    std::uint8_t* Keys(int nPlate, int nSide);
    std::size_t SlotOf(int nRow, int nPlate, int nSide) const;
    const std::uint8_t* KeysOf(std::size_t nSlot, std::vector<std::uint8_t>& scratch) const;
    void RunBatch(bool bLast);
    void RunPlates(int nFrom, int nTo);
    int MainPlates() const; // the first plates, compared on the pass's own thread
    void Work();

    ToneComparison m_tone;
    Sink m_sink;
    int m_nPlates, m_nWidth, m_nRows;
    std::size_t m_nKeysStride;
    std::vector<std::uint8_t> m_keys; // [row of the batch][plate][A, B][keys]
    std::vector<int> m_packedDots;    // per slot: the stored dots it holds, or -1 for keys
    int m_nFirstRow = 0;              // the batch's first row
    int m_nGathered = 0;              // rows in the batch
    // The centres each row of the batch completes, and after it (at the last batch) the rest.
    std::vector<std::vector<int>> m_centres;
    std::vector<Scratch> m_scratch; // per plate

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint64_t m_nBatch = 0; // batches handed out
    std::uint64_t m_nDone = 0;  // batches the worker finished
    bool m_bStop = false;
    std::thread m_worker; // declared last: starts once the rest is made
};
