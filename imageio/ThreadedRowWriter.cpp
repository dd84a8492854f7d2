/*
 * The caller copies rows into a local batch. When the batch is full, Hand moves a copy of it into
 * a queue guarded by the mutex, blocking while kMaxWaiting batches already wait. The thread in Run
 * pops batches and writes them row by row through the inner writer. One condition variable signals
 * every change: a batch taken, a batch added, a stop, or a failure. A failure on the thread is
 * stored, empties the queue and ends the thread, and the caller meets it at its next Hand or in
 * Finish. Finish is called once, after the last row, and finishes the inner writer only after the
 * thread has joined.
 */
#include "imageio/ThreadedRowWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows are handed over this many bytes at a time, and this many batches may wait.
constexpr std::size_t kBatchBytes = 1u << 20;
constexpr std::size_t kMaxWaiting = 2;

} // namespace

ThreadedRowWriter::ThreadedRowWriter(std::unique_ptr<RowImageWriter> inner, std::size_t nRowBytes)
    : m_inner(std::move(inner)), m_nRowBytes(std::max<std::size_t>(nRowBytes, 1)),
      m_nBatchRows(std::max<std::size_t>(1, kBatchBytes / m_nRowBytes)),
      m_batch(m_nBatchRows * m_nRowBytes) {
    m_thread = std::thread([this] { Run(); });
}

ThreadedRowWriter::~ThreadedRowWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
        // Emptying the queue lets the thread stop after the batch it is writing, instead of
        // writing everything left.
        m_queue.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void ThreadedRowWriter::RethrowFailure() {
    std::lock_guard lock(m_mutex);
    if (m_failure) std::rethrow_exception(m_failure);
}

void ThreadedRowWriter::Hand(bool bLast) {
    // Only the filled rows are copied, so the last, partial batch carries no stale bytes; an empty
    // one is not queued.
    std::vector<std::uint8_t> batch(m_batch.begin(),
                                    m_batch.begin() + std::ptrdiff_t(m_nBatchFilled * m_nRowBytes));
    m_nBatchFilled = 0;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.size() < kMaxWaiting || m_failure; });
    if (m_failure) std::rethrow_exception(m_failure);
    if (!batch.empty()) m_queue.push_back(std::move(batch));
    if (bLast) m_bStop = true;
    lock.unlock();
    m_changed.notify_all();
}

void ThreadedRowWriter::WriteRow(const std::uint8_t* pRow) {
    std::memcpy(m_batch.data() + m_nBatchFilled * m_nRowBytes, pRow, m_nRowBytes);
    if (++m_nBatchFilled == m_nBatchRows) Hand(false);
}

void ThreadedRowWriter::Finish() {
    Hand(true);
    m_thread.join();
    RethrowFailure();
    m_inner->Finish();
}

void ThreadedRowWriter::Run() {
    for (;;) {
        std::vector<std::uint8_t> batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_bStop; });
            // The queue is empty and the stop flag is set, so the thread can end.
            if (m_queue.empty()) return; // stopped with every batch written
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        m_changed.notify_all();
        try {
            for (std::size_t n = 0; n + m_nRowBytes <= batch.size(); n += m_nRowBytes)
                m_inner->WriteRow(batch.data() + n);
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_queue.clear();
            m_bStop = true;
            m_changed.notify_all();
            return;
        }
    }
}
