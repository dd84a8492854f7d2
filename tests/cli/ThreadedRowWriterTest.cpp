// Rows handed to the writer thread arrive whole and in order, and a failure on the thread is
// told to the caller, not lost.
#include "imageio/ThreadedRowWriter.h"
#include "platform/CFileException.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the rows it is given; throws as a full disk would from row nFailAt on.
class KeepingWriter : public RowImageWriter {
public:
    // The kept rows and the finished flag are references into the test, so the test can read them
    // after the writer is gone.
    KeepingWriter(std::vector<std::vector<std::uint8_t>>& rows, std::size_t nRowBytes,
                  std::size_t nFailAt, bool& bFinished)
        : m_rows(rows), m_nRowBytes(nRowBytes), m_nFailAt(nFailAt), m_bFinished(bFinished) {}
    // The throw comes when nFailAt rows have already been kept, so a failing case keeps exactly
    // nFailAt rows.
    void WriteRow(const std::uint8_t* pRow) override {
        if (m_rows.size() == m_nFailAt) throw CFileException(28, CString("out.png")); // ENOSPC
        m_rows.emplace_back(pRow, pRow + m_nRowBytes);
    }
    void Finish() override { m_bFinished = true; }

private:
    std::vector<std::vector<std::uint8_t>>& m_rows;
    std::size_t m_nRowBytes;
    std::size_t m_nFailAt;
    bool& m_bFinished;
};

struct WriterCase {
    const char* pszName;
    std::size_t nRowBytes;
    std::size_t nRows;
    std::size_t nFailAt; // nRows or more: never
};

class ThreadedRowWriterTest : public testing::TestWithParam<WriterCase> {};

// Failures can arise on the writer thread, so the exception may surface from WriteRow or from
// Finish; both are inside the try.
TEST_P(ThreadedRowWriterTest, WritesEveryRowInOrderOrTellsTheFailure) {
    const WriterCase& c = GetParam();
    std::vector<std::vector<std::uint8_t>> written;
    bool bFinished = false;
    bool bThrown = false;
    {
        // The block ends the writer's lifetime before the checks read the rows and the flag it
        // writes.
        ThreadedRowWriter writer(
            std::make_unique<KeepingWriter>(written, c.nRowBytes, c.nFailAt, bFinished),
            c.nRowBytes);
        std::vector<std::uint8_t> row(c.nRowBytes);
        try {
            for (std::size_t y = 0; y < c.nRows; ++y) {
                for (std::size_t i = 0; i < row.size(); ++i)
                    row[i] = static_cast<std::uint8_t>(y * 31 + i);
                writer.WriteRow(row.data());
            }
            writer.Finish();
        } catch (const CFileException&) {
            bThrown = true;
        }
    }
    // A case fails only when nFailAt < nRows. For NoRows, 0 < 0 is false, so zero rows must still
    // end with Finish.
    const bool bFails = c.nFailAt < c.nRows;
    EXPECT_EQ(bThrown, bFails);
    // Finish must not be reached once a row has failed.
    EXPECT_EQ(bFinished, !bFails);
    ASSERT_EQ(written.size(), bFails ? c.nFailAt : c.nRows);
    for (std::size_t y = 0; y < written.size(); ++y)
        for (std::size_t i = 0; i < c.nRowBytes; ++i)
            ASSERT_EQ(written[y][i], static_cast<std::uint8_t>(y * 31 + i)) << y << " " << i;
}

// The cases cover many small rows, rows just over 1 MiB, a failure early and one late, and no rows
// at all.
const WriterCase kWriterCases[] = {
    {"ManySmallRows", 3 * 7, 20000, 20000},
    {"RowsLargerThanABatch", (1u << 20) + 5, 7, 7},
    {"FailsInTheFirstBatch", 64, 1000, 10},
    {"FailsLate", 4096, 3000, 2900},
    {"NoRows", 10, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ThreadedRowWriterTest, testing::ValuesIn(kWriterCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
