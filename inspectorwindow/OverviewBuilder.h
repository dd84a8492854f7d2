#pragma once
// Builds the overview levels on worker threads and hands them to the GUI thread when done, so
// that the window keeps answering while they build. A new request of a kind stops the one before
// it; destroying the builder stops and joins both.
#include "inspect/DotShader.h"
#include "inspect/InspectedJob.h"
#include "inspect/Overview.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class OverviewBuilder : public QObject {
    Q_OBJECT
public:
    explicit OverviewBuilder(QObject* pParent = nullptr);
    ~OverviewBuilder() override;
    OverviewBuilder(const OverviewBuilder&) = delete;
    OverviewBuilder& operator=(const OverviewBuilder&) = delete;

    // The ink levels of the job.
    void BuildInk(const InspectedJob& job);
    // The light levels of the job as the shader colours it.
    void BuildLight(const InspectedJob& job, const DotShader& shader);
    // Both, in one pass over a job read from its file (as a build of the ink levels: a later
    // BuildLight stops only the light levels it makes).
    void BuildBoth(const InspectedJob& job, const DotShader& shader);
    // Stops both builds and waits for them.
    void Stop();
    // True while either build runs.
    bool Busy() const { return m_nRunning.load() > 0; }

signals:
    void InkReady(std::shared_ptr<const InkLevels> levels);
    // The share of the ink levels built, 0..1, now and then while they build.
    void InkProgress(double dDone);
    void LightReady(std::shared_ptr<const LightLevels> levels);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    static void Halt(Worker& worker);
    void StartInk(const InspectedJob& job, std::optional<DotShader> shader);

    Worker m_ink;
    Worker m_light;
    std::atomic<int> m_nRunning{0};
};
