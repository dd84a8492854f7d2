/*
 * Runs the ink and light overview builds each on a std::thread of its own, with one shared atomic
 * flag per build that cancels it and that every queued hand-over checks again on the GUI thread
 * before emitting. A new request of a kind halts and joins the earlier worker of that kind first.
 * Stop halts both, and the destructor calls it, so no worker outlives the object. Results and
 * progress cross to the builder's thread through QMetaObject::invokeMethod with a queued
 * connection, and m_nRunning counts the workers started and not yet finished, which Busy reads.
 */
#include "inspectorwindow/OverviewBuilder.h"

#include <QMetaObject>
#include <QPointer>

OverviewBuilder::OverviewBuilder(QObject* pParent) : QObject(pParent) {}

OverviewBuilder::~OverviewBuilder() {
    Stop();
}

// The flag is set before the join so that a running build can return early; resetting the pointer
// afterwards drops only the builder's reference, while lambdas already queued keep theirs, see
// true and emit nothing. On a worker never started both steps do nothing.
void OverviewBuilder::Halt(Worker& worker) {
    if (worker.cancel) worker.cancel->store(true);
    if (worker.thread.joinable()) worker.thread.join();
    worker.cancel.reset();
}

void OverviewBuilder::Stop() {
    Halt(m_ink);
    Halt(m_light);
}

void OverviewBuilder::BuildInk(const InspectedJob& job) {
    StartInk(job, std::nullopt);
}

// Goes through the ink worker, so its light result is cancelled by BuildInk, BuildBoth or Stop,
// not by BuildLight, which halts m_light alone.
void OverviewBuilder::BuildBoth(const InspectedJob& job, const DotShader& shader) {
    StartInk(job, shader);
}

void OverviewBuilder::StartInk(const InspectedJob& job, std::optional<DotShader> shader) {
    Halt(m_ink);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_ink.cancel = cancel;
    // Raised on the GUI thread before the thread starts, so Busy is true from the call on; the
    // worker lowers it as its last step, also after a cancelled build.
    ++m_nRunning;
    // The job's headers share the owner's pixels; the thread holds its own references to them.
    m_ink.thread = std::thread([this, job, shader, cancel] {
        BuildControl control;
        // The raw pointer stays valid because the thread's lambda holds the shared_ptr for as long
        // as it runs.
        control.pCancel = cancel.get();
        // Reported by the percent, so that the window's queue is not flooded.
        control.progress = [this, cancel, nLast = -1](double dDone) mutable {
            // Example: dDone 0.423 and 0.428 both give 42, so only the first queues a signal;
            // nLast starts at -1, so the first call always reports, even at 0.
            const int nPercent = static_cast<int>(dDone * 100);
            if (nPercent == nLast) return;
            nLast = nPercent;
            QMetaObject::invokeMethod(
                this,
                [this, cancel, dDone] {
                    if (!cancel->load()) emit InkProgress(dDone);
                },
                Qt::QueuedConnection);
        };
        std::optional<InkLevels> levels;
        if (shader) {
            OverviewLevels both = BuildOverview(job, *shader, control);
            levels = std::move(both.ink);
            // The light levels are queued only when the combined pass made them and no cancel
            // came, and ahead of the ink levels, so LightReady reaches the window before InkReady.
            if (both.light && !cancel->load()) {
                auto light = std::make_shared<const LightLevels>(std::move(*both.light));
                QMetaObject::invokeMethod(
                    this,
                    [this, light, cancel] {
                        if (!cancel->load()) emit LightReady(light);
                    },
                    Qt::QueuedConnection);
            }
        } else {
            levels = InkLevels::Build(job, control);
        }
        // When the build gives no ink levels nothing more is emitted, and the last InkProgress is
        // the last signal of this build.
        if (levels && !cancel->load()) {
            auto shared = std::make_shared<const InkLevels>(std::move(*levels));
            // Queued to the GUI thread; a stop joins this thread first, so `this` is alive.
            QMetaObject::invokeMethod(
                this,
                [this, shared, cancel] {
                    if (!cancel->load()) emit InkReady(shared);
                },
                Qt::QueuedConnection);
        }
        --m_nRunning;
    });
}

void OverviewBuilder::BuildLight(const InspectedJob& job, const DotShader& shader) {
    Halt(m_light);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_light.cancel = cancel;
    ++m_nRunning;
    m_light.thread = std::thread([this, job, shader, cancel] {
        BuildControl control;
        control.pCancel = cancel.get();
        std::optional<LightLevels> levels = LightLevels::Build(job, shader, control);
        if (levels && !cancel->load()) {
            auto shared = std::make_shared<const LightLevels>(std::move(*levels));
            QMetaObject::invokeMethod(
                this,
                [this, shared, cancel] {
                    if (!cancel->load()) emit LightReady(shared);
                },
                Qt::QueuedConnection);
        }
        --m_nRunning;
    });
}
