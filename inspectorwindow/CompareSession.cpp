/*
 * Runs the comparison of two jobs and keeps what the window shows of it: renderers for A, for B
 * redrawn on A's dot grid, and for the difference over A's levels. The constructor wires B's
 * overview builder and the comparison builder to slots that store levels, results or the error and
 * emit Updated; Start launches both. Once compared, regions are grouped and ranked, Step walks
 * them under a plate mask, and ReadoutText and StatusText turn the state into text.
 */
#include "inspectorwindow/CompareSession.h"

#include "inspect/DotShader.h"
#include "inspect/PlateSet.h"
#include "inspectorwindow/OverviewBuilder.h"
#include "inspectorwindow/PlatesPanel.h"
#include "prn/DotCodes.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// B drawn on A's dot grid: the jobs are aligned dot for dot, whatever B's header says.
InspectedJob OnGridOf(InspectedJob b, const InspectedJob& a) {
    b.nDpiX = a.nDpiX;
    b.nDpiY = a.nDpiY;
    return b;
}

} // namespace

CompareSession::CompareSession(std::shared_ptr<ViewRenderer> a, const QString& sPathA,
                               InspectedJob b, const QString& sPathB,
                               const DifferenceLevels::Plan& plan, QObject* pParent)
    : QObject(pParent), m_sPathA(sPathA), m_sPathB(sPathB), m_a(std::move(a)), m_plan(plan),
      m_pBuilderB(new OverviewBuilder(this)), m_pComparer(new ComparisonBuilder(this)) {
    const InspectedJob& jobA = m_a->Job();
    // B must exist before the marks, which are built from B's job with A's resolution.
    m_b = std::make_shared<ViewRenderer>(OnGridOf(std::move(b), jobA));
    m_marks = std::make_shared<const DifferenceMarks>(jobA, m_b->Job());
    m_difference = std::make_shared<ViewRenderer>(jobA);
    m_difference->SetInkLevels(m_a->Ink());
    m_difference->SetLightLevels(m_a->Light());
    // Every plate starts in the difference view: 4 plates give the mask 0b1111.
    m_difference->SetDifference(m_marks, (1u << Plates()) - 1);
    connect(m_pBuilderB, &OverviewBuilder::InkReady, this,
            [this](std::shared_ptr<const InkLevels> levels) {
                m_b->SetInkLevels(std::move(levels));
                emit Updated();
            });
    connect(m_pBuilderB, &OverviewBuilder::LightReady, this,
            [this](std::shared_ptr<const LightLevels> levels) {
                m_b->SetLightLevels(std::move(levels));
                emit Updated();
            });
    connect(m_pComparer, &ComparisonBuilder::Progress, this, &CompareSession::Progress);
    connect(m_pComparer, &ComparisonBuilder::Ready, this, &CompareSession::OnCompared);
    connect(m_pComparer, &ComparisonBuilder::Failed, this, [this](const QString& sError) {
        // Kept for StatusText, where an error outranks progress and results.
        m_sError = sError;
        emit Updated();
    });
}

CompareSession::~CompareSession() {
    // Stops both builders before the session's members are destroyed.
    Stop();
}

const std::shared_ptr<ViewRenderer>& CompareSession::Renderer(Shown shown) const {
    return shown == Shown::kA ? m_a : shown == Shown::kB ? m_b : m_difference;
}

void CompareSession::Start(const DotShader& shaderB) {
    // Remembered so RequestLightB can skip a shader already built for.
    m_sLightKeyB = shaderB.Key();
    m_pBuilderB->BuildBoth(m_b->Job(), shaderB);
    m_pComparer->Start(m_a->Job(), m_b->Job(), m_plan);
}

void CompareSession::RequestLightB(const DotShader& shaderB) {
    if (shaderB.Key() == m_sLightKeyB) return;
    m_sLightKeyB = shaderB.Key();
    m_pBuilderB->BuildLight(m_b->Job(), shaderB);
}

void CompareSession::SetLevelsA(std::shared_ptr<const InkLevels> ink,
                                std::shared_ptr<const LightLevels> light) {
    // The difference view is drawn over A's levels, so they follow A's whenever those change.
    m_difference->SetInkLevels(std::move(ink));
    m_difference->SetLightLevels(std::move(light));
}

void CompareSession::Stop() {
    m_pComparer->Stop();
    m_pBuilderB->Stop();
}

bool CompareSession::Busy() const {
    return m_pComparer->Busy() || m_pBuilderB->Busy();
}

void CompareSession::OnCompared(std::shared_ptr<const ComparisonResult> result) {
    m_bCompared = true;
    m_plates = result->plates;
    // The marks gain the result's levels; the plates already chosen for the difference view stay
    // chosen.
    m_marks = m_marks->WithLevels(result->levels);
    m_difference->SetDifference(m_marks, m_difference->DifferencePlates());
    // The same box on several plates is one region, its dots added up.
    std::map<std::tuple<int, int, int, int>, std::size_t> byBox;
    m_regions.clear();
    // Only the first 8 plates are grouped, as a region keeps its plates as mask bits; ChangedDots
    // still counts all. A box with 50 dots on plate 0 and 30 on plate 2 becomes one region of 80
    // dots, plates 0b101, its other fields from plate 0's entry.
    for (std::size_t p = 0; p < m_plates.size() && p < 8; ++p)
        for (const ChangeRegion& r : m_plates[p].regions) {
            const auto key = std::make_tuple(r.x0, r.y0, r.x1, r.y1);
            const auto [it, bNew] = byBox.emplace(key, m_regions.size());
            if (bNew) {
                m_regions.push_back({r, 1u << p});
                continue;
            }
            Region& region = m_regions[it->second];
            region.box.nDots += r.nDots;
            region.nPlates |= 1u << p;
        }
    // Most dots first, then top to bottom and left to right; the stable sort keeps first-seen
    // order for ties.
    std::stable_sort(m_regions.begin(), m_regions.end(), [](const Region& a, const Region& b) {
        if (a.box.nDots != b.box.nDots) return a.box.nDots > b.box.nDots;
        if (a.box.y0 != b.box.y0) return a.box.y0 < b.box.y0;
        return a.box.x0 < b.box.x0;
    });
    // No region is selected, so the next Step starts from an end of the list.
    m_nRegion = -1;
    emit Updated();
}

std::optional<CompareSession::Region> CompareSession::Step(int nStep, std::uint32_t nPlateMask) {
    const int nCount = static_cast<int>(m_regions.size());
    if (nCount == 0 || nStep == 0) return std::nullopt;
    const int nDir = nStep > 0 ? 1 : -1;
    // Only the step's sign counts; with none selected, starting one outside the list makes forward
    // begin at the first region and backward at the last.
    int n = m_nRegion < 0 ? (nDir > 0 ? -1 : nCount) : m_nRegion;
    // At most one lap: the selected region is tried last, and if no region has a plate of the mask
    // the selection stays and nothing is returned.
    for (int nTried = 0; nTried < nCount; ++nTried) {
        // Wraps both ways: from 0 backward with 5 regions, (-1 % 5 + 5) % 5 gives 4.
        n = ((n + nDir) % nCount + nCount) % nCount;
        if (m_regions[static_cast<std::size_t>(n)].nPlates & nPlateMask) {
            m_nRegion = n;
            return m_regions[static_cast<std::size_t>(n)];
        }
    }
    return std::nullopt;
}

std::uint64_t CompareSession::ChangedDots() const {
    std::uint64_t n = 0;
    for (const PlateChanges& p : m_plates)
        n += p.nChanged;
    return n;
}

QString CompareSession::ReadoutText(QPointF dot, const PlateSet& plates) const {
    // The dot under a point is the floor of its coordinates; outside the session's Width() x
    // Height() the readout is empty.
    const double dX = std::floor(dot.x()), dY = std::floor(dot.y());
    if (dX < 0 || dY < 0 || dX >= Width() || dY >= Height()) return {};
    const int x = static_cast<int>(dX), y = static_cast<int>(dY);
    const InspectedJob& a = m_a->Job();
    const auto length = [](int n, int nDpi, double dPer, int nDecimals, const QString& sUnit) {
        // A dot index over the resolution in inches, times dPer: x = 600 at 600 dpi reads 25.40 mm
        // and 1.000 in; a resolution of 0 or below reads as a dash.
        return nDpi > 0 ? QStringLiteral("%1 %2").arg(n * dPer / nDpi, 0, 'f', nDecimals).arg(sUnit)
                        : QStringLiteral("–");
    };
    QStringList lines;
    lines << tr("x %1 (%2, %3)")
                 .arg(x)
                 .arg(length(x, a.nDpiX, 25.4, 2, tr("mm")), length(x, a.nDpiX, 1, 3, tr("in")));
    lines << tr("y %1 (%2, %3)")
                 .arg(y)
                 .arg(length(y, a.nDpiY, 25.4, 2, tr("mm")), length(y, a.nDpiY, 1, 3, tr("in")));
    // Each job's code of the dot, "–" where it has none, and what changed.
    const auto code = [x, y](const InspectedJob& job, int nPlate) -> QString {
        // Either job may lack the plate or the dot, since the readout goes by the session's size.
        if (nPlate >= job.LayerCount() || x >= job.Width() || y >= job.Height())
            return QStringLiteral("–");
        return QString::number(DotCodes::CodeOfDot(job.nColorBit, job.Dot(nPlate, x, y)));
    };
    int nNameWidth = 0;
    for (int n = 0; n < Plates(); ++n)
        nNameWidth = std::max<int>(nNameWidth, PlatesPanel::PlateName(plates, n).size());
    // A negative field width left-aligns, so names pad to the longest and the A and B columns,
    // right-aligned in 5 characters, line up.
    lines << QStringLiteral("%1  %2  %3  %4")
                 .arg(QString(), -nNameWidth)
                 .arg(tr("A"), 5)
                 .arg(tr("B"), 5)
                 .arg(tr("change"));
    for (int n = 0; n < Plates(); ++n) {
        const DotChange change = m_marks->At(n, x, y);
        // Any change other than the three named ones reads as changed.
        const QString sChange = change == DotChange::kSame    ? tr("same")
                                : change == DotChange::kOnlyA ? tr("only in A")
                                : change == DotChange::kOnlyB ? tr("only in B")
                                                              : tr("changed");
        lines << QStringLiteral("%1  %2  %3  %4")
                     .arg(PlatesPanel::PlateName(plates, n), -nNameWidth)
                     .arg(code(a, n), 5)
                     .arg(code(m_b->Job(), n), 5)
                     .arg(sChange);
    }
    return lines.join(QLatin1Char('\n'));
}

QString CompareSession::StatusText(double dProgress) const {
    const auto swatch = [](Rgb8 c) {
        return QStringLiteral("<span style=\"color:#%1\">&#9632;</span>")
            .arg((c.r << 16) | (c.g << 8) | c.b, 6, 16, QLatin1Char('0'));
    };
    QString sText;
    switch (m_shown) {
    case Shown::kA:
        // File names are escaped because the status is rich text.
        sText = tr("<b>A</b>: %1").arg(QFileInfo(m_sPathA).fileName().toHtmlEscaped());
        break;
    case Shown::kB:
        sText = tr("<b>B</b>: %1").arg(QFileInfo(m_sPathB).fileName().toHtmlEscaped());
        break;
    case Shown::kDifference:
        sText = tr("<b>Difference</b> %1 only in A %2 only in B %3 changed")
                    .arg(swatch(DifferenceMarks::kOnlyA), swatch(DifferenceMarks::kOnlyB),
                         swatch(DifferenceMarks::kChanged));
        break;
    }
    sText += QStringLiteral(" · ");
    // An error outranks progress, and progress outranks the counts; the progress fraction is
    // truncated to a whole percent, so 0.456 shows 45.
    if (!m_sError.isEmpty())
        sText += tr("comparison failed: %1").arg(m_sError.toHtmlEscaped());
    else if (!m_bCompared)
        sText += tr("comparing… %1 %").arg(static_cast<int>(dProgress * 100));
    else if (ChangedDots() == 0)
        sText += tr("no dot changed");
    else
        sText += tr("%1 changed dots in %2 regions")
                     .arg(QLocale().toString(static_cast<qulonglong>(ChangedDots())))
                     .arg(m_regions.size());
    if (m_nRegion >= 0)
        sText +=
            QStringLiteral(" · ") + tr("region %1 of %2").arg(m_nRegion + 1).arg(m_regions.size());
    return sText;
}
