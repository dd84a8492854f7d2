#pragma once
// Measures selections on a worker thread so that the window keeps answering while the figures of
// a large rectangle are computed. One measurement runs at a time; a newer request supersedes any
// older one: a waiting one is dropped, and a running one is stopped (a job read from its file is
// measured in a pass over the file) or finishes unreported.
#include "inspect/InspectedJob.h"
#include "inspect/SelectionStats.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

class SelectionMeasurer : public QObject {
    Q_OBJECT
public:
    explicit SelectionMeasurer(QObject* pParent = nullptr);
    // Waits for the running measurement (its result is dropped).
    ~SelectionMeasurer() override;
    SelectionMeasurer(const SelectionMeasurer&) = delete;
    SelectionMeasurer& operator=(const SelectionMeasurer&) = delete;

    // Measures rect of the job (whose layers the request keeps alive) in the background.
    void Measure(const InspectedJob& job, DotRect rect, int nWindow, int nLimitPercent);
    // Forgets every request made so far: nothing more is reported for them.
    void Cancel();
    // True from a request until its figures are reported (or it is cancelled).
    bool Busy() const { return m_bWanted; }

signals:
    // The figures of the latest request, or nothing with the reason.
    void Measured(std::optional<SelectionStats> stats, QString sError);
    // The share of the latest request measured, 0..1, now and then while a pass over a file
    // measures it.
    void Progress(double dDone);

private:
    struct Request {
        InspectedJob job;
        DotRect rect;
        int nWindow = 1;
        int nLimitPercent = 300;
        std::uint64_t nSerial = 0;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    void StartNext();
    void Finished(std::uint64_t nSerial, std::optional<SelectionStats> stats, QString sError);

    std::optional<Request> m_pending;
    std::thread m_thread;
    bool m_bRunning = false;
    std::shared_ptr<std::atomic<bool>> m_runningCancel; // stops the running measurement
    bool m_bWanted = false;
    std::uint64_t m_nSerial = 0; // of the latest request
};
