/*
 * Requests enter through Measure into a single pending slot, each stamped with a rising serial and
 * its own cancel flag. StartNext moves the pending request onto one worker thread, whose result
 * and per-percent progress come back as queued calls to this object's thread. Finished clears the
 * running state, emits only when the serial still matches the latest request, then starts whatever
 * is pending. Cancel and each new Measure set the running flag so the measurement can stop early,
 * and moving the serial on silences the stale report. The worker reads no member state; it works
 * on its own copy of the request and the shared flag.
 */
#include "inspectorwindow/SelectionMeasurer.h"

#include <exception>
#include <string>
#include <system_error>
#include <utility>

SelectionMeasurer::SelectionMeasurer(QObject* pParent) : QObject(pParent) {}

SelectionMeasurer::~SelectionMeasurer() {
    // Cancelling first sets the running flag, so a measurement that checks it can return sooner
    // and the join below waits less.
    Cancel();
    // Its report, posted to this object, goes with it.
    if (m_thread.joinable()) m_thread.join();
}

void SelectionMeasurer::Measure(const InspectedJob& job, DotRect rect, int nWindow,
                                int nLimitPercent) {
    // The running measurement is now stale: its flag asks it to stop, and Finished will not report
    // it because the serial moves on below.
    if (m_runningCancel) m_runningCancel->store(true);
    // Overwriting m_pending drops any request still waiting; each request gets a fresh flag, so
    // stopping the old one leaves this one untouched.
    m_pending = Request{job,           rect,        nWindow,
                        nLimitPercent, ++m_nSerial, std::make_shared<std::atomic<bool>>(false)};
    m_bWanted = true;
    // While one runs, Finished starts this request once the thread reports back.
    if (!m_bRunning) StartNext();
}

void SelectionMeasurer::Cancel() {
    if (m_runningCancel) m_runningCancel->store(true);
    // Every earlier serial now fails the comparisons in Finished and in queued Progress calls;
    // m_bRunning stays set because the running thread still reports through Finished, which clears
    // it.
    ++m_nSerial;
    m_pending.reset();
    m_bWanted = false;
}

void SelectionMeasurer::StartNext() {
    if (!m_pending) return;
    // A joinable std::thread must not be overwritten; reaching here means the previous thread has
    // posted its Finished call, so this join returns promptly.
    if (m_thread.joinable()) m_thread.join(); // finished: its report has arrived
    Request request = std::move(*m_pending);
    m_pending.reset();
    // Used both by the thread and by the fallback below: it runs MeasureSelection with the
    // request's flag and turns an exception into the error text, with no stats.
    const auto measure = [this](const Request& r, QString& sError) {
        std::string sReason;
        std::optional<SelectionStats> stats;
        try {
            BuildControl control;
            control.pCancel = r.cancel.get();
            // Reported by the percent, to this object's thread.
            control.progress = [this, nSerial = r.nSerial, nLast = -1](double dDone) mutable {
                // For example, 0.057 gives 5; only a change of whole percent posts an event, so a
                // pass posts at most about a hundred.
                const int nPercent = static_cast<int>(dDone * 100);
                if (nPercent == nLast) return;
                nLast = nPercent;
                QMetaObject::invokeMethod(
                    this,
                    [this, nSerial, dDone] {
                        // Compared on this object's thread, so progress of a superseded or
                        // cancelled request is dropped.
                        if (nSerial == m_nSerial) emit Progress(dDone);
                    },
                    Qt::QueuedConnection);
            };
            stats = MeasureSelection(r.job, r.rect, r.nWindow, r.nLimitPercent, &sReason, control);
        } catch (const std::exception& e) {
            sReason = e.what();
        }
        sError = QString::fromStdString(sReason);
        return stats;
    };
    m_bRunning = true;
    m_runningCancel = request.cancel;
    try {
        // The request is copied into the thread, which keeps its job alive even after m_pending is
        // reused.
        m_thread = std::thread([this, measure, request] {
            QString sError;
            std::optional<SelectionStats> stats = measure(request, sError);
            QMetaObject::invokeMethod(
                this,
                [this, nSerial = request.nSerial, stats = std::move(stats),
                 sError = std::move(sError)]() mutable {
                    Finished(nSerial, std::move(stats), std::move(sError));
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to be had: measured here, late rather than never.
        QString sError;
        // Runs synchronously on this thread, and Finished is called directly instead of being
        // queued.
        std::optional<SelectionStats> stats = measure(request, sError);
        Finished(request.nSerial, std::move(stats), std::move(sError));
    }
}

void SelectionMeasurer::Finished(std::uint64_t nSerial, std::optional<SelectionStats> stats,
                                 QString sError) {
    m_bRunning = false;
    m_runningCancel.reset();
    // An older serial means the request was superseded or cancelled: its result is discarded, and
    // m_bWanted is left to the newer request.
    if (nSerial == m_nSerial) {
        m_bWanted = false;
        emit Measured(std::move(stats), std::move(sError));
    }
    // Chains to a request that arrived while this one ran; with none pending, StartNext returns at
    // once.
    StartNext();
}
