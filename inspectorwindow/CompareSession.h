#pragma once
// Two jobs compared in one view: A (the window's own renderer), B and the difference, one of them
// shown at a time at the same zoom and position. Builds B's overview levels and compares both
// files in the background; holds the regions of changed dots, the largest first, for stepping
// through them.
#include "inspect/DifferenceMarks.h"
#include "inspect/InspectedJob.h"
#include "inspect/Overview.h"
#include "inspect/ViewRenderer.h"
#include "inspectorwindow/ComparisonBuilder.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class OverviewBuilder;
class DotShader;
class PlateSet;

class CompareSession : public QObject {
    Q_OBJECT
public:
    enum class Shown { kA, kB, kDifference };
    // A region of changed dots and the plates it is found on (bit p for plate p).
    struct Region {
        ChangeRegion box;
        std::uint32_t nPlates = 0;
    };

    // A's renderer is the window's; B is the job to compare with it, drawn on A's dot grid.
    CompareSession(std::shared_ptr<ViewRenderer> a, const QString& sPathA, InspectedJob b,
                   const QString& sPathB, const DifferenceLevels::Plan& plan,
                   QObject* pParent = nullptr);
    ~CompareSession() override;

    const QString& PathA() const { return m_sPathA; }
    const QString& PathB() const { return m_sPathB; }
    const DifferenceMarks& Marks() const { return *m_marks; }
    // Both jobs' sizes together, and the larger layer count.
    int Width() const { return m_marks->Width(); }
    int Height() const { return m_marks->Height(); }
    int Plates() const { return m_marks->Plates(); }

    Shown Current() const { return m_shown; }
    void SetShown(Shown shown) { m_shown = shown; }
    const std::shared_ptr<ViewRenderer>& Renderer(Shown shown) const;
    const std::shared_ptr<ViewRenderer>& CurrentRenderer() const { return Renderer(m_shown); }

    // Starts B's levels (for its shader) and the comparison.
    void Start(const DotShader& shaderB);
    // B's light levels for a new shading.
    void RequestLightB(const DotShader& shaderB);
    // A's levels, arrived in the window: the difference view draws over A's picture.
    void SetLevelsA(std::shared_ptr<const InkLevels> ink, std::shared_ptr<const LightLevels> light);
    void Stop();
    bool Busy() const;
    // True once the comparison is complete.
    bool Compared() const { return m_bCompared; }
    const std::vector<PlateChanges>& PlateResults() const { return m_plates; }
    const QString& Error() const { return m_sError; }

    // Every region found, the largest first (ties: higher, then further left); a box found on
    // several plates is listed once.
    const std::vector<Region>& Regions() const { return m_regions; }
    // The next (nStep 1) or previous (-1) region on a plate of nPlateMask after the current one,
    // round from the end to the start; nothing when there is none. It becomes the current one.
    std::optional<Region> Step(int nStep, std::uint32_t nPlateMask);
    // The current region's index in Regions(), -1 for none.
    int CurrentRegion() const { return m_nRegion; }
    std::uint64_t ChangedDots() const;

    // The readout in compare mode: the place, then per plate each job's code and the change.
    QString ReadoutText(QPointF dot, const PlateSet& plates) const;
    // What the status bar says: which job is shown (or the difference's legend), the
    // comparison's progress or outcome, and the current region.
    QString StatusText(double dProgress) const;

signals:
    // Levels or results arrived: draw again, say so.
    void Updated();
    void Progress(double dDone);

private:
    void OnCompared(std::shared_ptr<const ComparisonResult> result);

    QString m_sPathA, m_sPathB;
    std::shared_ptr<ViewRenderer> m_a, m_b, m_difference;
    std::shared_ptr<const DifferenceMarks> m_marks;
    DifferenceLevels::Plan m_plan;
    OverviewBuilder* m_pBuilderB;
    ComparisonBuilder* m_pComparer;
    Shown m_shown = Shown::kA;
    bool m_bCompared = false;
    QString m_sError;
    std::vector<PlateChanges> m_plates;
    std::vector<Region> m_regions;
    int m_nRegion = -1;
    std::string m_sLightKeyB;
};
