#pragma once
// Hands the rows of an image to another writer on a thread of its own, so that a format whose
// encoding is slow (compressed PNG or TIFF) is encoded beside the decoding of the rows rather
// than after it. Rows are copied into batches; at most a few batches wait, so the memory taken
// stays bounded whatever the size of the image.
#include "imageio/RowImageWriter.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ThreadedRowWriter : public RowImageWriter {
public:
    // Rows of nRowBytes bytes, written through `inner`.
    ThreadedRowWriter(std::unique_ptr<RowImageWriter> inner, std::size_t nRowBytes);
    // Stops the thread; rows not yet written are dropped.
    ~ThreadedRowWriter() override;

    // Throws the exception the thread met writing an earlier row, if any.
    void WriteRow(const std::uint8_t* pRow) override;
    // Waits for every row to be written, then finishes the image; throws what the writing threw.
    void Finish() override;

private:
    void Hand(bool bLast);
    void Run();
    void RethrowFailure();

    std::unique_ptr<RowImageWriter> m_inner;
    std::size_t m_nRowBytes;
    std::size_t m_nBatchRows;
    std::vector<std::uint8_t> m_batch; // rows gathered on the caller's side
    std::size_t m_nBatchFilled = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<std::uint8_t>> m_queue; // batches waiting for the thread
    bool m_bStop = false;                          // no more batches will come
    std::exception_ptr m_failure;
    std::thread m_thread; // declared last: started once the rest is made
};
