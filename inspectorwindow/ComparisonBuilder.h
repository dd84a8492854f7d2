#pragma once
// Compares two jobs read from their files on a worker thread, in one pass over both in step, band
// by band: the difference levels the view marks changes from, and per plate the changed dots and
// the regions of changed dots (ChangeRegions fed the runs of each row, as tintarium-cli diff
// feeds it). Progress comes now and then; a
// new start or Stop ends the pass before it, and destroying the builder stops and joins it.
#include "inspect/DifferenceLevels.h"
#include "inspect/InspectedJob.h"
#include "reduce/ChangeRegions.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Per plate, as tintarium-cli diff counts them dot by dot: the changed dots and the regions of
// changed dots, the largest kept.
struct PlateChanges {
    std::uint64_t nChanged = 0;
    std::uint64_t nRegions = 0;
    std::vector<ChangeRegion> regions; // the largest, the most dots first
};

struct ComparisonResult {
    std::shared_ptr<const DifferenceLevels> levels;
    std::vector<PlateChanges> plates;
};

class ComparisonBuilder : public QObject {
    Q_OBJECT
public:
    explicit ComparisonBuilder(QObject* pParent = nullptr);
    ~ComparisonBuilder() override;
    ComparisonBuilder(const ComparisonBuilder&) = delete;
    ComparisonBuilder& operator=(const ComparisonBuilder&) = delete;

    // Compares the jobs (both read from their files) with difference levels of the plan.
    void Start(const InspectedJob& a, const InspectedJob& b, const DifferenceLevels::Plan& plan);
    void Stop();
    bool Busy() const { return m_bRunning.load(); }

    // The pass itself, on the calling thread: nothing when cancelled; sError says why a file
    // could not be read to its end, or the levels could not be had.
    static std::shared_ptr<const ComparisonResult>
    Compare(const InspectedJob& a, const InspectedJob& b, const DifferenceLevels::Plan& plan,
            const std::atomic<bool>& cancel, const std::function<void(double)>& progress,
            std::string& sError);

signals:
    void Progress(double dDone);
    void Ready(std::shared_ptr<const ComparisonResult> result);
    void Failed(const QString& sError);

private:
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::atomic<bool> m_bRunning{false};
};
