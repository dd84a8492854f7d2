/*
 * Runs the inspector's main window: an InspectorView framed by rulers, with docks for the plates,
 * the selection's figures and the reading under the cursor. OpenFile reads and fits a stored job,
 * and ShowJob replaces the renderer, restores per-depth and per-plate settings and starts
 * OverviewBuilder's level builds, whose results go into the renderer and are drawn. The view's
 * cursor and selection signals produce the readout text and a background measurement. Proof
 * colours are built on a thread tagged with a serial, so only the newest request is applied. A
 * CompareSession, while present, supplies a second job and a difference that share the view, with
 * keys B, D and N.
 */
#include "inspectorwindow/InspectorWindow.h"

#include "inspect/ComparisonFit.h"
#include "inspect/DotShader.h"
#include "inspect/Overview.h"
#include "inspect/ProofColours.h"
#include "inspect/ProofReading.h"
#include "inspect/Readout.h"
#include "inspect/ViewRenderer.h"
#include "inspect/WindowTotals.h"
#include "inspectorwindow/CompareSession.h"
#include "inspectorwindow/InspectorView.h"
#include "inspectorwindow/OverviewBuilder.h"
#include "inspectorwindow/PlatesPanel.h"
#include "inspectorwindow/SelectionMeasurer.h"
#include "inspectorwindow/SelectionPanel.h"
#include "inspectorwindow/WindowPlacement.h"
#include "platform/CFileException.h"
#include "platform/base/VectorLevel.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Every setting and the recent-file list go through this one organisation and application name, so
// each new QSettings sees what the others wrote.
QSettings Settings() {
    return QSettings(QStringLiteral("Tintarium"), QStringLiteral("Inspector"));
}

// The settings key of the sampling window chosen for files of this depth: contone files and
// halftones keep their own.
QString WindowKey(unsigned nColorBit) {
    // Depths of 8 bits and up count as contone; all lower depths share the halftone key.
    return nColorBit >= 8 ? QStringLiteral("samplingWindow/contone")
                          : QStringLiteral("samplingWindow/halftone");
}

// A missing value reads as a dash; 12.5 with 2 decimals and "mm" reads "12.50 mm".
QString Length(const std::optional<double>& dValue, int nDecimals, const QString& sUnit) {
    return dValue ? QStringLiteral("%1 %2").arg(*dValue, 0, 'f', nDecimals).arg(sUnit)
                  : QStringLiteral("–");
}

} // namespace

InspectorWindow::InspectorWindow(QWidget* pParent) : QMainWindow(pParent) {
    // Closing only hides the window; the object and its state stay.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("Tintarium Inspector"));
    m_pView = new InspectorView(this);
    m_pTopRuler = new Ruler(Qt::Horizontal, m_pView, this);
    m_pLeftRuler = new Ruler(Qt::Vertical, m_pView, this);
    auto* pCentre = new QWidget(this);
    auto* pGrid = new QGridLayout(pCentre);
    pGrid->setContentsMargins(0, 0, 0, 0);
    pGrid->setSpacing(0);
    // Rulers take row 0 and column 0, the view the cell between them; the corner cell stays empty.
    pGrid->addWidget(m_pTopRuler, 0, 1);
    pGrid->addWidget(m_pLeftRuler, 1, 0);
    pGrid->addWidget(m_pView, 1, 1);
    setCentralWidget(pCentre);

    m_pPlates = new PlatesPanel(m_pView, this);
    auto* pPlatesDock = new QDockWidget(tr("Plates"), this);
    // saveState and restoreState match docks by object name, so every dock needs a fixed one.
    pPlatesDock->setObjectName(QStringLiteral("plates"));
    // Scrolled where the screen is short, rather than making the window taller than it.
    auto* pPlatesScroll = new QScrollArea(pPlatesDock);
    pPlatesScroll->setWidget(m_pPlates);
    pPlatesScroll->setWidgetResizable(true);
    pPlatesScroll->setFrameShape(QFrame::NoFrame);
    pPlatesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pPlatesDock->setWidget(pPlatesScroll);
    addDockWidget(Qt::RightDockWidgetArea, pPlatesDock);

    m_pSelection = new SelectionPanel(this);
    auto* pSelectionDock = new QDockWidget(tr("Selection"), this);
    pSelectionDock->setObjectName(QStringLiteral("selection"));
    pSelectionDock->setWidget(m_pSelection);
    addDockWidget(Qt::RightDockWidgetArea, pSelectionDock);

    // The readout has a dock of its own: every ink of eight-layer jobs in view at any width.
    m_pReadout = new QLabel(this);
    m_pReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pReadout->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pReadout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* pReadoutDock = new QDockWidget(tr("Under the cursor"), this);
    pReadoutDock->setObjectName(QStringLiteral("readout"));
    pReadoutDock->setWidget(m_pReadout);
    addDockWidget(Qt::RightDockWidgetArea, pReadoutDock);
    // The readout and the selection's figures share a place, so that the window fits small
    // screens; the figures come to the front when they arrive.
    tabifyDockWidget(pReadoutDock, pSelectionDock);
    pReadoutDock->raise();
    m_pZoom = new QLabel(this);
    m_pNote = new QLabel(this);
    m_pNote->setWordWrap(true);
    m_pNote->hide();
    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(0, 100);
    m_pProgress->setMaximumWidth(160);
    // %p is the bar's percentage.
    m_pProgress->setFormat(tr("Overview %p %"));
    m_pProgress->hide();
    m_pCompareLabel = new QLabel(this);
    m_pCompareLabel->setTextFormat(Qt::RichText);
    m_pCompareLabel->hide();
    statusBar()->addWidget(m_pCompareLabel);
    statusBar()->addWidget(m_pNote, 1);
    // Always in the bar, empty while the proof is off, so that the bar keeps its height and the
    // view its size when the proof comes and goes.
    m_pProofLabel = new QLabel(this);
    statusBar()->addPermanentWidget(m_pProofLabel);
    statusBar()->addPermanentWidget(m_pProgress);
    statusBar()->addPermanentWidget(m_pZoom);
    // Polled once a second; CheckFile returns at once unless a stored job is shown.
    auto* pFileTimer = new QTimer(this);
    connect(pFileTimer, &QTimer::timeout, this, &InspectorWindow::CheckFile);
    pFileTimer->start(1000);

    m_pBuilder = new OverviewBuilder(this);
    // Levels that arrive after the job was closed are dropped. The ink levels drive the progress
    // bar, so it hides when they arrive.
    connect(m_pBuilder, &OverviewBuilder::InkReady, this,
            [this](std::shared_ptr<const InkLevels> levels) {
                if (!m_renderer) return;
                m_renderer->SetInkLevels(std::move(levels));
                // The comparison draws A from its own copy of the levels, so each arrival is
                // passed on.
                if (m_pCompare) m_pCompare->SetLevelsA(m_renderer->Ink(), m_renderer->Light());
                m_pProgress->hide();
                m_pView->PlatesChanged();
            });
    connect(m_pBuilder, &OverviewBuilder::LightReady, this,
            [this](std::shared_ptr<const LightLevels> levels) {
                if (!m_renderer) return;
                m_renderer->SetLightLevels(std::move(levels));
                if (m_pCompare) m_pCompare->SetLevelsA(m_renderer->Ink(), m_renderer->Light());
                m_pView->PlatesChanged();
            });
    connect(m_pBuilder, &OverviewBuilder::InkProgress, this,
            [this](double dDone) { m_pProgress->setValue(static_cast<int>(dDone * 100)); });
    m_pMeasurer = new SelectionMeasurer(this);
    connect(m_pMeasurer, &SelectionMeasurer::Measured, this,
            [this, pSelectionDock](std::optional<SelectionStats> stats, const QString& sError) {
                m_pSelection->Show(std::move(stats), m_pView->Plates().Order(), sError);
                pSelectionDock->raise();
            });
    // During measuring, the selection panel shows the percentage instead of figures.
    connect(m_pMeasurer, &SelectionMeasurer::Progress, this, [this](double dDone) {
        m_pSelection->Show(std::nullopt, m_pView->Plates().Order(),
                           tr("Measuring… %1 %").arg(static_cast<int>(dDone * 100)));
    });
    connect(m_pPlates, &PlatesPanel::Changed, this, &InspectorWindow::OnPlatesChanged);
    connect(m_pPlates, &PlatesPanel::SettingsChanged, this, &InspectorWindow::SaveSettings);
    connect(m_pView, &InspectorView::CursorOverDot, this, &InspectorWindow::OnCursor);
    connect(m_pView, &InspectorView::SelectionChanged, this, &InspectorWindow::OnSelection);
    // A zoom of 1.0 reads "Zoom 100.0 %".
    connect(m_pView, &InspectorView::ViewMoved, this,
            [this] { m_pZoom->setText(tr("Zoom %1 %").arg(m_pView->Zoom() * 100, 0, 'f', 1)); });
    BuildMenus();
    LoadSettings();
    // Its first size fits the screen it opens on, whatever the scale; then what it had last.
    const QScreen* pScreen = screen();
    resize(FirstWindowSize(QSize(1100, 750),
                           pScreen != nullptr ? pScreen->availableGeometry() : QRect()));
    QSettings settings = Settings();
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    restoreState(settings.value(QStringLiteral("docks")).toByteArray());
}

InspectorWindow::~InspectorWindow() {
    // The builders read the shared layers: stop them before anything else goes.
    m_pBuilder->Stop();
    if (m_pCompare) m_pCompare->Stop();
    // The proof's thread posts to this window: it ends before the window does.
    if (m_proofThread.joinable()) m_proofThread.join();
}

// True while ink or light levels are built for the job or for the comparison.
bool InspectorWindow::Building() const {
    return m_pBuilder->Busy() || (m_pCompare && m_pCompare->Busy());
}

bool InspectorWindow::Measuring() const {
    return m_pMeasurer->Busy();
}

// An empty note is hidden, so it takes no room in the status bar.
void InspectorWindow::SetNote(const QString& sNote) {
    m_pNote->setText(sNote);
    m_pNote->setVisible(!sNote.isEmpty());
}

// Says so once per job: m_bSaidChanged stays set until ShowJob clears it.
void InspectorWindow::CheckFile() {
    if (!m_renderer || !m_renderer->Job().IsStored() || m_bSaidChanged) return;
    // In compare mode, a change of B's file counts as well.
    const bool bChangedB =
        m_pCompare && m_pCompare->Renderer(CompareSession::Shown::kB)->Job().stored->CheckFile();
    if (!m_renderer->Job().stored->CheckFile() && !bChangedB) return;
    // The window keeps what it read; what it reads from now on may be blank or another job's.
    m_bSaidChanged = true;
    SetNote(tr("The file changed on disk after it was opened: what is shown may be incomplete. "
               "Open it again to see it as it is now."));
}

// The memory this window holds for its job, by the stored or the in-memory formula; 0 with no job.
// CompareFiles passes it on.
std::uint64_t InspectorWindow::AddedBytes() const {
    if (!m_renderer) return 0;
    const InspectedJob& job = m_renderer->Job();
    if (job.IsStored()) return StoredInspectorBytes(job);
    return InspectorAddedBytes(job.Width(), job.Height(), job.LayerCount());
}

// True only if the shown job has the same number of layers, each the same buffer (same data
// pointer, size and step); pixel values are never compared.
bool InspectorWindow::ShowsLayers(const std::vector<cv::Mat>& layers) const {
    if (!m_renderer) return false;
    const std::vector<cv::Mat>& shown = m_renderer->Job().layers;
    return std::equal(shown.begin(), shown.end(), layers.begin(), layers.end(),
                      [](const cv::Mat& a, const cv::Mat& b) {
                          return a.data == b.data && a.size == b.size && a.step == b.step;
                      });
}

// Builds the File, View, Compare and Help menus; called after the docks exist, so their toggle
// actions are found.
void InspectorWindow::BuildMenus() {
    QMenu* pFile = menuBar()->addMenu(tr("&File"));
    QAction* pOpen = pFile->addAction(tr("&Open…"), this, &InspectorWindow::AskAndOpen);
    pOpen->setShortcut(QKeySequence::Open);
    m_pRecent = pFile->addMenu(tr("Open &recent"));
    RefreshRecentMenu();
    pFile->addAction(tr("Co&mpare with…"), this, &InspectorWindow::AskAndCompare);
    pFile->addSeparator();
    QAction* pExport = pFile->addAction(tr("&Export view…"), this, &InspectorWindow::AskAndExport);
    pExport->setShortcut(QKeySequence(tr("Ctrl+E")));
    pFile->addSeparator();
    pFile->addAction(tr("&Close"), QKeySequence::Close, this, &QWidget::close);

    QMenu* pView = menuBar()->addMenu(tr("&View"));
    // The view answers these keys itself; the menu shows them.
    const auto zoomEntry = [&](const QString& sText, const char* pszKey, auto fnZoom) {
        // A widget-scoped shortcut on a menu action does not fire while the view has focus; the
        // key is left to the view.
        QAction* pAction = pView->addAction(sText, this, fnZoom);
        pAction->setShortcut(QKeySequence(QString::fromLatin1(pszKey)));
        pAction->setShortcutContext(Qt::WidgetShortcut);
    };
    // 2 and 0.5 are the factors the view's + and - keys give.
    zoomEntry(tr("Zoom &in"), "+", [this] { m_pView->ZoomBy(2); });
    zoomEntry(tr("Zoom &out"), "-", [this] { m_pView->ZoomBy(0.5); });
    zoomEntry(tr("&Fit"), "0", [this] { m_pView->ZoomToFit(); });
    zoomEntry(tr("One dot per &pixel"), "1", [this] { m_pView->ZoomOneToOne(); });
    pView->addSeparator();
    QAction* pSquare = pView->addAction(tr("&Square dots"));
    pSquare->setCheckable(true);
    connect(pSquare, &QAction::toggled, m_pView, &InspectorView::SetSquareDots);
    QAction* pSelect = pView->addAction(tr("Selection &tool"));
    pSelect->setCheckable(true);
    connect(pSelect, &QAction::toggled, m_pView, &InspectorView::SetSelectTool);
    pView->addSeparator();
    m_pProofAction = pView->addAction(tr("P&roof colours"));
    m_pProofAction->setCheckable(true);
    connect(m_pProofAction, &QAction::toggled, this, &InspectorWindow::RequestProof);
    pView->addAction(tr("Proof se&ttings…"), this, &InspectorWindow::AskProofSettings);
    pView->addSeparator();
    // A QActionGroup is exclusive by default, so exactly one unit is checked.
    auto* pUnits = new QActionGroup(this);
    QAction* pMm = pView->addAction(tr("Rulers in &mm"));
    QAction* pInch = pView->addAction(tr("Rulers in i&nches"));
    for (QAction* pAction : {pMm, pInch}) {
        pAction->setCheckable(true);
        pUnits->addAction(pAction);
    }
    pMm->setChecked(true);
    connect(pMm, &QAction::triggered, this, [this] { SetRulerUnit(Ruler::Unit::Millimetre); });
    connect(pInch, &QAction::triggered, this, [this] { SetRulerUnit(Ruler::Unit::Inch); });
    // Compare mode: the window answers these keys itself; the menu shows them.
    QMenu* pCompareMenu = menuBar()->addMenu(tr("&Compare"));
    const auto compareEntry = [&](const QString& sText, const char* pszKey, auto fnDo) {
        QAction* pAction = pCompareMenu->addAction(sText, this, fnDo);
        if (pszKey) {
            pAction->setShortcut(QKeySequence(QString::fromLatin1(pszKey)));
            pAction->setShortcutContext(Qt::WidgetShortcut);
        }
        m_compareActions << pAction;
    };
    // B switches between A (0) and B (1) from the last job shown, so from the difference it goes
    // to the other job.
    compareEntry(tr("Show &A or B"), "B", [this] { ShowCompared(m_nLastJob == 0 ? 1 : 0); });
    compareEntry(tr("&Difference"), "D", [this] { ShowCompared(2); });
    compareEntry(tr("&Next change"), "N", [this] { StepRegion(1); });
    compareEntry(tr("&Previous change"), "Shift+N", [this] { StepRegion(-1); });
    pCompareMenu->addSeparator();
    compareEntry(tr("&End comparison"), nullptr, [this] { EndComparison(); });
    // Disabled until ShowComparison enables them, and again by EndComparison.
    for (QAction* pAction : m_compareActions)
        pAction->setEnabled(false);
    // A closed dock comes back from here.
    pView->addSeparator();
    for (QDockWidget* pDock : findChildren<QDockWidget*>())
        pView->addAction(pDock->toggleViewAction());

    QMenu* pHelp = menuBar()->addMenu(tr("&Help"));
    pHelp->addAction(tr("&Keyboard shortcuts"), this, [this] {
        QMessageBox::information(this, tr("Keyboard shortcuts"), ShortcutsText());
    });
    pHelp->addAction(tr("&About Tintarium Inspector"), this, [this] {
        QMessageBox::about(this, tr("About Tintarium Inspector"), AboutText());
    });
}

// Each line is a key and its action separated by a tab.
QString InspectorWindow::ShortcutsText() {
    return tr("+ or =\tzoom in\n"
              "-\tzoom out\n"
              "wheel\tzoom about the cursor\n"
              "0\tfit the job into the view\n"
              "1\tone dot per device pixel\n"
              "arrows, drag\tpan\n"
              "Shift-drag\tmeasure a rectangle\n"
              "B\tcomparing: show A or B in place\n"
              "D\tcomparing: show the difference (or back)\n"
              "N, Shift+N\tcomparing: next, previous region of changed dots\n"
              "Ctrl+O\topen a file\n"
              "Ctrl+E\texport the view\n"
              "Ctrl+W\tclose");
}

QString InspectorWindow::AboutText() {
    return tr("Tintarium Inspector %1\n\n"
              "Shows every dot of a .prn print raster: its plates, the ink under the cursor, "
              "the total ink against a limit and figures for a selection.\n\n%2\n\n"
              "Free software; see the copyright file that comes with it for the licence.")
        .arg(QStringLiteral(TINTARIUM_VERSION), QString::fromStdString(VectorLevelReport()));
}

// Absolute paths, newest first, at most eight, as OpenFile stores them.
QStringList InspectorWindow::RecentFiles() const {
    return Settings().value(QStringLiteral("recentFiles")).toStringList();
}

// Rebuilt from settings each time, so it matches what other windows of the same settings wrote.
void InspectorWindow::RefreshRecentMenu() {
    m_pRecent->clear();
    const QStringList files = RecentFiles();
    // Each entry shows the file's name, carries the full path as its tooltip and opens that path,
    // warning when it cannot.
    for (const QString& sFile : files)
        m_pRecent
            ->addAction(QFileInfo(sFile).fileName(), this,
                        [this, sFile] {
                            QString sError;
                            if (!OpenFile(sFile, &sError))
                                QMessageBox::warning(
                                    this, tr("Open"),
                                    tr("Could not open %1: %2").arg(sFile, sError));
                        })
            ->setToolTip(sFile);
    // An empty list disables the submenu instead of leaving it empty.
    m_pRecent->setEnabled(!files.isEmpty());
}

// The dialog starts in the folder of the file shown; a cancelled dialog returns an empty path and
// nothing happens.
void InspectorWindow::AskAndOpen() {
    const QString sPath = QFileDialog::getOpenFileName(this, tr("Open"), QFileInfo(m_sPath).path(),
                                                       tr("Print rasters (*.prn)"));
    if (sPath.isEmpty()) return;
    QString sError;
    if (!OpenFile(sPath, &sError))
        QMessageBox::warning(this, tr("Open"), tr("Could not open %1: %2").arg(sPath, sError));
}

// Returns false with a reason in psError, when given, and leaves what is shown untouched; on
// success it shows the job and moves the file to the top of the recent list.
bool InspectorWindow::OpenFile(const QString& sPath, QString* psError) {
    std::shared_ptr<StoredRaster> raster;
    const char* pszRefusal = nullptr;
    try {
        raster = StoredRaster::Open(CString(sPath.toStdString().c_str()), pszRefusal);
    } catch (const CFileException&) {
        // A file error discards any refusal Open might have set, so the generic message is used.
        pszRefusal = nullptr;
    }
    if (!raster) {
        if (psError)
            *psError = pszRefusal ? QString::fromUtf8(pszRefusal) : tr("the file cannot be read");
        return false;
    }
    std::string sRefusal;
    // A readable file can still be refused here, with the reason in sRefusal.
    const std::optional<InspectedJob> job = FitStoredJob(raster, sRefusal);
    if (!job) {
        if (psError) *psError = QString::fromStdString(sRefusal);
        return false;
    }
    // ShowJob with row −1: no plate shown solo.
    m_bOwnFile = true;
    ShowJob(sPath, *job, -1);
    QStringList files = RecentFiles();
    const QString sAbsolute = QFileInfo(sPath).absoluteFilePath();
    // Removing the path before prepending keeps one entry per file; mid(0, 8) keeps the newest
    // eight.
    files.removeAll(sAbsolute);
    files.prepend(sAbsolute);
    Settings().setValue(QStringLiteral("recentFiles"), files.mid(0, 8));
    RefreshRecentMenu();
    return true;
}

void InspectorWindow::closeEvent(QCloseEvent* pEvent) {
    // The comparison's background work ends with the window.
    if (m_pCompare) m_pCompare->Stop();
    // Its size, place and docks, for the next time.
    QSettings settings = Settings();
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("docks"), saveState());
    QMainWindow::closeEvent(pEvent);
}

void InspectorWindow::SetRulerUnit(Ruler::Unit unit) {
    m_pTopRuler->SetUnit(unit);
    m_pLeftRuler->SetUnit(unit);
}

// Replaces the shown job. nRow, when it names a plate, shows that plate alone.
void InspectorWindow::ShowJob(const QString& sPath, const InspectedJob& job, int nRow) {
    // The comparison goes first, so nothing of it outlives the job it was made with.
    EndComparison();
    // The builder reads the old job's layers; it stops before the renderer that holds them is
    // replaced.
    m_pBuilder->Stop();
    m_sPath = sPath;
    setWindowTitle(tr("%1 — Tintarium Inspector").arg(QFileInfo(sPath).fileName()));
    // SetRenderer sizes the view's plates to the job, so the loop below sees the new count.
    m_renderer = std::make_shared<ViewRenderer>(job);
    m_pView->SetRenderer(m_renderer);
    PlateSet& plates = m_pView->Plates();
    m_sLightKey.clear();
    QSettings settings = Settings();
    // Stored colours apply to plates 4 and up; missing or unparsable entries give invalid colours
    // and are skipped.
    for (int n = 4; n < plates.Count(); ++n) {
        const QColor colour(settings.value(QStringLiteral("extraColour/%1").arg(n)).toString());
        if (colour.isValid())
            plates.SetExtraColour(n, Rgb8{static_cast<std::uint8_t>(colour.red()),
                                          static_cast<std::uint8_t>(colour.green()),
                                          static_cast<std::uint8_t>(colour.blue())});
    }
    plates.SetSolo(nRow >= 0 && nRow < plates.Count() ? std::optional<int>(nRow) : std::nullopt);
    OverlaySettings& overlay = m_pView->Overlay();
    // The limit is kept between 1 % and 100 % per plate: with four plates, up to 400 %.
    overlay.nLimitPercent = std::clamp(overlay.nLimitPercent, 1, 100 * plates.Count());
    // Default by depth, then the stored value for this depth, then ValidWindow's correction.
    overlay.nWindow = OverlaySettings::DefaultWindow(job.nColorBit);
    overlay.nWindow = settings.value(WindowKey(job.nColorBit), overlay.nWindow).toInt();
    overlay.nWindow = ValidWindow(overlay.nWindow);
    m_pPlates->Rebuild();
    m_pMeasurer->Cancel();
    m_pSelection->SetSource(sPath);
    m_pSelection->Show(std::nullopt, plates.Order(), QString());
    m_pReadout->clear();
    m_bSaidChanged = false;
    SetNote(QString());
    // A job with a problem gets no levels built and no progress bar.
    if (job.Problem().empty()) {
        m_pProgress->setValue(0);
        // Only a job read from its file takes long enough to show it.
        m_pProgress->setVisible(job.IsStored());
        if (job.IsStored()) {
            // One pass over the file for both kinds of levels.
            const DotShader shader(plates, job.nColorBit);
            m_sLightKey = shader.Key();
            m_pBuilder->BuildBoth(job, shader);
        } else {
            m_pBuilder->BuildInk(job);
            RequestLightLevels();
        }
    }
    // A proof shown goes on with the new job.
    if (m_proof) ApplyProof();
}

// Asks for light levels that match the plates and depth now, for A and, in compare mode, for B.
void InspectorWindow::RequestLightLevels() {
    if (!m_renderer) return;
    const InspectedJob& job = m_renderer->Job();
    if (!job.Problem().empty()) return;
    // B's levels are requested on every call; the key check below applies to A only.
    if (m_pCompare) {
        const InspectedJob& b = m_pCompare->Renderer(CompareSession::Shown::kB)->Job();
        m_pCompare->RequestLightB(DotShader(m_pView->PlatesFor(b.LayerCount()), b.nColorBit));
    }
    const DotShader shader(m_pView->PlatesFor(job.LayerCount()), job.nColorBit);
    // A change that keeps the shading (the overlay, grey mode of several plates) needs no build.
    if (shader.Key() == m_sLightKey) return;
    // The key is recorded when the build is asked for, so the same shading is not asked twice.
    m_sLightKey = shader.Key();
    m_pBuilder->BuildLight(job, shader);
}

void InspectorWindow::OnPlatesChanged() {
    m_pView->PlatesChanged();
    RequestLightLevels();
    // Plate names, visibility and order feed the readout, so it is written again for the last dot.
    if (m_lastDot) OnCursor(m_lastDot);
}

// Empty when there is no job or the dot lies outside it, which clears the readout.
QString InspectorWindow::ReadoutText(QPointF dot) const {
    // Compare mode has its own readout for A, B and their difference.
    if (m_pCompare) return m_pCompare->ReadoutText(dot, m_pView->Plates());
    if (!m_renderer) return {};
    const InspectedJob& job = m_renderer->Job();
    const PlateSet& plates = m_pView->Plates();
    const std::optional<Readout> reading =
        ReadAt(job, dot.x(), dot.y(), m_pView->Overlay().nWindow, plates.Visible());
    if (!reading) return {};
    // One line for the place, a table of the inks: the dot's own code beside the mean ink over
    // the sampling window, each column named, so that a code of 0 beside 12.4 % reads right.
    QStringList lines;
    // The place in dots and in mm and inches; a missing physical length shows a dash.
    lines << tr("x %1 (%2, %3)")
                 .arg(reading->nDotX)
                 .arg(Length(reading->dMmX, 2, tr("mm")), Length(reading->dInchX, 3, tr("in")));
    lines << tr("y %1 (%2, %3)")
                 .arg(reading->nDotY)
                 .arg(Length(reading->dMmY, 2, tr("mm")), Length(reading->dInchY, 3, tr("in")));
    // A window of 1 dot reads as the dot's own ink.
    const QString sMean = reading->nWindow > 1 ? tr("ink over %1 × %1 dots").arg(reading->nWindow)
                                               : tr("ink of the dot");
    // The name column is as wide as the longest plate name or "Total", left-aligned by the
    // negative width; the code column is at least 5 wide.
    int nNameWidth = QString(tr("Total")).size();
    for (int n = 0; n < static_cast<int>(reading->layers.size()); ++n)
        nNameWidth = std::max<int>(nNameWidth, PlatesPanel::PlateName(plates, n).size());
    const QString sCode = tr("code");
    lines << QStringLiteral("%1  %2  %3").arg(QString(), -nNameWidth).arg(sCode, 5).arg(sMean);
    for (int n = 0; n < static_cast<int>(reading->layers.size()); ++n) {
        const LayerReading& layer = reading->layers[static_cast<std::size_t>(n)];
        lines << QStringLiteral("%1  %2  %3 %")
                     .arg(PlatesPanel::PlateName(plates, n), -nNameWidth)
                     .arg(layer.nCode, std::max<int>(5, sCode.size()))
                     .arg(layer.dInkPercent, 7, 'f', 1);
    }
    lines << QStringLiteral("%1  %2  %3 %")
                 .arg(tr("Total"), -nNameWidth)
                 .arg(QString(), std::max<int>(5, sCode.size()))
                 .arg(reading->dTotalInkPercent, 7, 'f', 1);
    // m_renderer is non-null here, since a missing renderer returned earlier.
    if (m_renderer->Proof()) {
        // The proof of the same window's mean inks, of the plates the picture proofs.
        const ProofReading proof = ReadProof(ProofShader(m_renderer->Proof(), plates), *reading);
        lines << tr("Proof sRGB %1 %2 %3").arg(proof.rgb[0]).arg(proof.rgb[1]).arg(proof.rgb[2]);
        lines << tr("Proof L*a*b* %1 %2 %3")
                     .arg(proof.lab[0], 0, 'f', 1)
                     .arg(proof.lab[1], 0, 'f', 1)
                     .arg(proof.lab[2], 0, 'f', 1);
        if (job.LayerCount() > 4)
            lines << tr("Layers 5–%1 are left out of the proof").arg(job.LayerCount());
    }
    return lines.join(QLatin1Char('\n'));
}

// The dot is kept so that plate, proof and comparison changes can refresh the readout without a
// move.
void InspectorWindow::OnCursor(std::optional<QPointF> dot) {
    m_lastDot = dot;
    m_pReadout->setText(dot ? ReadoutText(*dot) : QString());
}

// Empty selections and missing jobs cancel any measurement and clear the figures.
void InspectorWindow::OnSelection() {
    const std::optional<DotRect> rect = m_pView->Selection();
    if (!m_renderer || !rect) {
        m_pMeasurer->Cancel();
        m_pSelection->Show(std::nullopt, m_pView->Plates().Order(), QString());
        return;
    }
    // Measured on a worker thread: a large rectangle takes a while, and the window must not
    // freeze meanwhile.
    m_pSelection->Show(std::nullopt, m_pView->Plates().Order(), tr("Measuring…"));
    // In compare mode, the job shown now (A, B or the difference) is measured.
    const InspectedJob& shown =
        m_pCompare ? m_pCompare->CurrentRenderer()->Job() : m_renderer->Job();
    m_pMeasurer->Measure(shown, *rect, m_pView->Overlay().nWindow,
                         m_pView->Overlay().nLimitPercent);
}

// Exports the view as a PNG of its device pixels; psError gets the reason on failure.
bool InspectorWindow::ExportView(const QString& sPath, QString* psError) const {
    // Drawn now, so that a change not yet painted is in it.
    QImage image = m_renderer && m_renderer->Job().IsStored() ? m_pView->RenderFull()
                                                              : m_pView->RenderNow().copy();
    if (image.isNull()) {
        if (psError) *psError = tr("nothing is shown");
        return false;
    }
    image.setDevicePixelRatio(1);
    // Written to a temporary file and renamed; a failure says why, in the system's words.
    QSaveFile file(sPath);
    // QSaveFile writes to a temporary file; without commit, the target is left as it was.
    if (!file.open(QIODevice::WriteOnly)) {
        if (psError) *psError = file.errorString();
        return false;
    }
    if (!image.save(&file, "PNG")) {
        if (psError) *psError = tr("the picture could not be encoded");
        return false;
    }
    // commit renames the temporary file over the target; failure leaves the old file.
    if (!file.commit()) {
        if (psError) *psError = file.errorString();
        return false;
    }
    return true;
}

void InspectorWindow::AskAndExport() {
    // The file's name without its last suffix plus ".png": "job.prn" suggests "job.png".
    const QString sSuggested = QFileInfo(m_sPath).completeBaseName() + QStringLiteral(".png");
    const QString sPath =
        QFileDialog::getSaveFileName(this, tr("Export view"), sSuggested, tr("PNG images (*.png)"));
    if (sPath.isEmpty()) return;
    QString sError;
    if (!ExportView(sPath, &sError))
        QMessageBox::warning(this, tr("Export view"),
                             tr("Could not export to %1: %2").arg(sPath, sError));
}

// Reads ink order, limit, mark colour and proof choices into the view and window; called once from
// the constructor.
void InspectorWindow::LoadSettings() {
    QSettings settings = Settings();
    PlateSet& plates = m_pView->Plates();
    // An order that does not parse leaves the plates' order as it was.
    if (const auto order =
            InkOrder::Parse(settings.value("inkOrder", "CMYK").toString().toStdString()))
        plates.SetOrder(*order);
    // 300 % unless stored.
    m_pView->Overlay().nLimitPercent = settings.value("totalInkLimit", 300).toInt();
    // Marks on a greyed picture, in a colour no press prints (pure RGB green) unless chosen.
    m_pView->Overlay().bDimUnmarked = true;
    const QColor mark(settings.value("markColour", QStringLiteral("#00ff00")).toString());
    if (mark.isValid())
        m_pView->Overlay().colour =
            Rgb8{static_cast<std::uint8_t>(mark.red()), static_cast<std::uint8_t>(mark.green()),
                 static_cast<std::uint8_t>(mark.blue())};
    m_pPlates->Rebuild();
    // The proof stays off until asked for; its profile and intent are the last ones chosen.
    m_proofChoice.settings.sProfile =
        settings.value("proof/profile", QStringLiteral("default")).toString().toStdString();
    ProofIntent intent = ProofIntent::kRelative;
    if (ProofTransform::ParseIntent(
            settings.value("proof/intent", QStringLiteral("relative")).toString().toStdString(),
            intent))
        m_proofChoice.settings.intent = intent;
    m_proofChoice.settings.bBlackPointCompensation =
        settings.value("proof/blackPointCompensation", true).toBool();
    m_proofChoice.bPaperWhite = settings.value("proof/paperWhite", false).toBool();
}

// Turns the proof on or off at once on this thread; returns false only when turning it on failed.
bool InspectorWindow::SetProofOn(bool bOn, QString* psError) {
    // Whatever is being made in the background is for an older request.
    ++m_nProofSerial;
    m_bProofPending = false;
    // A null transform (off, or a failed Make) leaves the proof off.
    std::shared_ptr<const ProofTransform> transform;
    if (bOn) {
        std::string sError;
        transform = ProofTransform::Make(m_proofChoice.Effective(), sError);
        if (!transform && psError) *psError = QString::fromStdString(sError);
    }
    m_proofColours = ProofColours::Make(transform, m_renderer ? m_renderer->Job().nColorBit : 8);
    m_proof = std::move(transform);
    {
        // Blocked so that setChecked does not re-enter RequestProof through toggled.
        const QSignalBlocker block(m_pProofAction);
        m_pProofAction->setChecked(m_proof != nullptr);
    }
    ApplyProof();
    // false only when on was asked for and no transform was made.
    return m_proof != nullptr || !bOn;
}

// Stores and saves the choice, then reapplies the proof in its current on or off state.
bool InspectorWindow::SetProofChoice(const ProofChoice& choice, QString* psError) {
    m_proofChoice = choice;
    SaveSettings();
    return SetProofOn(ProofOn(), psError);
}

// Turning off happens at once; turning on builds in the background and keeps the box checked
// meanwhile.
void InspectorWindow::RequestProof(bool bOn) {
    // Each request gets a new serial, so any result still being built is known as stale on
    // arrival.
    ++m_nProofSerial;
    if (!bOn) {
        SetProofOn(false);
        return;
    }
    // Marks that a build is wanted, so ProofBuilt starts one when a stale result arrives.
    m_bProofPending = true;
    {
        const QSignalBlocker block(m_pProofAction);
        m_pProofAction->setChecked(true);
    }
    // One build at a time: a request made meanwhile is started when the running one ends.
    if (!m_bProofBuilding) StartProofBuild();
}

// Runs one proof build on m_proofThread and posts its result back to the window's thread.
void InspectorWindow::StartProofBuild() {
    // The previous build has posted its result (m_bProofBuilding was cleared), so this join only
    // reaps it.
    if (m_proofThread.joinable()) m_proofThread.join();
    m_bProofBuilding = true;
    // Settings, depth and serial are captured by value, so the thread reads no window member. With
    // no job, 8 bits are assumed.
    m_proofThread = std::thread([this, settings = m_proofChoice.Effective(),
                                 nColorBit = m_renderer ? m_renderer->Job().nColorBit : 8u,
                                 nSerial = m_nProofSerial] {
        std::string sError;
        std::shared_ptr<const ProofColours> colours =
            ProofColours::Make(ProofTransform::Make(settings, sError), nColorBit);
        // Queued to the window's thread; the window joins this thread before it goes.
        QMetaObject::invokeMethod(
            this,
            [this, nSerial, colours, sError = QString::fromStdString(sError)] {
                ProofBuilt(nSerial, colours, sError);
            },
            Qt::QueuedConnection);
    });
}

// Applies a finished build only if no request came after it.
void InspectorWindow::ProofBuilt(std::uint64_t nSerial, std::shared_ptr<const ProofColours> colours,
                                 const QString& sError) {
    m_bProofBuilding = false;
    // A stale result is thrown away; if a proof is still wanted, a build with the newest settings
    // starts.
    if (nSerial != m_nProofSerial) {
        // Made for settings or a request since replaced.
        if (m_bProofPending) StartProofBuild();
        return;
    }
    // A failed build turns the proof off and unticks the box, with the reason shown.
    m_bProofPending = false;
    m_proof = colours ? colours->SharedTransform() : nullptr;
    m_proofColours = std::move(colours);
    {
        const QSignalBlocker block(m_pProofAction);
        m_pProofAction->setChecked(m_proof != nullptr);
    }
    ApplyProof();
    if (!m_proof) ShowProofRefusal(sError);
}

// Hands the proof colours to the renderers, redraws, rewrites the status text and refreshes the
// readout.
void InspectorWindow::ApplyProof() {
    if (m_renderer) {
        m_renderer->SetProofColours(m_proofColours);
        // Remade there for a job of another depth: kept for the next job alike.
        m_proofColours = m_renderer->Proof();
    }
    if (m_pCompare)
        m_pCompare->Renderer(CompareSession::Shown::kB)->SetProofColours(m_proofColours);
    m_pView->PlatesChanged();
    // The status names the profile and either paper white or the intent.
    if (m_proof) {
        const ProofSettings effective = m_proofChoice.Effective();
        QString sText =
            tr("Proof: %1, %2")
                .arg(QString::fromStdString(m_proof->Description()),
                     m_proofChoice.bPaperWhite ? tr("paper white")
                                               : ProofDialog::IntentName(effective.intent));
        // Black point compensation is listed only when paper white is off.
        if (effective.bBlackPointCompensation && !m_proofChoice.bPaperWhite)
            sText += tr(", black point compensation");
        // Extra inks have no place in the profile's CMYK.
        if (m_renderer && m_renderer->Job().LayerCount() > 4)
            sText += tr(" (layers 5–%1 left out)").arg(m_renderer->Job().LayerCount());
        m_pProofLabel->setText(sText);
    }
    if (!m_proof) m_pProofLabel->clear();
    if (m_lastDot) OnCursor(m_lastDot);
}

// A cancelled dialog changes nothing; an accepted one is saved at once.
void InspectorWindow::AskProofSettings() {
    ProofDialog dialog(m_proofChoice, this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_proofChoice = dialog.Choice();
    SaveSettings();
    // A proof shown stays until the one with the new settings is ready.
    if (ProofOn() || m_bProofPending) RequestProof(true);
}

// The box deletes itself when closed, since nothing else owns it.
void InspectorWindow::ShowProofRefusal(const QString& sError) {
    // Not modal: the window goes on as it was, with the proof off.
    auto* pBox = new QMessageBox(QMessageBox::Warning, tr("Proof colours"),
                                 tr("The proof stays off: %1").arg(sError), QMessageBox::Ok, this);
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    pBox->open();
}

// Writes every persistent choice, including the sampling window under the current job's depth and
// the colours of plates 4 and up.
void InspectorWindow::SaveSettings() const {
    QSettings settings = Settings();
    const PlateSet& plates = m_pView->Plates();
    settings.setValue("inkOrder", QString::fromStdString(plates.Order().Letters()));
    settings.setValue("totalInkLimit", m_pView->Overlay().nLimitPercent);
    const Rgb8 mark = m_pView->Overlay().colour;
    settings.setValue("markColour", QColor(mark.r, mark.g, mark.b).name());
    // Indexed by the intent's value, so the array's order follows ProofIntent's.
    static const char* const kIntentNames[] = {"perceptual", "relative", "saturation", "absolute"};
    settings.setValue("proof/profile", QString::fromStdString(m_proofChoice.settings.sProfile));
    settings.setValue("proof/intent",
                      kIntentNames[static_cast<int>(m_proofChoice.settings.intent)]);
    settings.setValue("proof/blackPointCompensation",
                      m_proofChoice.settings.bBlackPointCompensation);
    settings.setValue("proof/paperWhite", m_proofChoice.bPaperWhite);
    if (m_renderer)
        settings.setValue(WindowKey(m_renderer->Job().nColorBit), m_pView->Overlay().nWindow);
    for (int n = 4; n < plates.Count(); ++n) {
        const Rgb8 colour = plates.Colour(n);
        settings.setValue(QStringLiteral("extraColour/%1").arg(n),
                          QColor(colour.r, colour.g, colour.b).name());
    }
}

// Needs a file already shown: it is re-opened as A from its path.
void InspectorWindow::AskAndCompare() {
    if (m_sPath.isEmpty()) return;
    const QString sPath = QFileDialog::getOpenFileName(
        this, tr("Compare with"), QFileInfo(m_sPath).path(), tr("Print rasters (*.prn)"));
    if (sPath.isEmpty()) return;
    QString sError;
    if (!CompareFiles(m_sPath, sPath, &sError))
        QMessageBox::warning(this, tr("Compare with"),
                             tr("Could not compare with %1: %2").arg(sPath, sError));
}

// Opens A and B afresh and shows them compared; psError gets the reason on failure.
bool InspectorWindow::CompareFiles(const QString& sPathA, const QString& sPathB, QString* psError) {
    std::string sError;
    // What the window holds now goes before the comparison's levels are made.
    std::optional<ComparedJobs> jobs =
        OpenComparedJobs(sPathA.toStdString(), sPathB.toStdString(), AddedBytes(), sError);
    if (!jobs) {
        if (psError) *psError = QString::fromStdString(sError);
        return false;
    }
    // The window now shows files of its own choosing, as after File → Open.
    m_bOwnFile = true;
    ShowComparison(sPathA, *jobs, sPathB);
    return true;
}

// ShowJob ends any earlier comparison and makes A's renderer, which the session then shares.
void InspectorWindow::ShowComparison(const QString& sPathA, const ComparedJobs& jobs,
                                     const QString& sPathB) {
    ShowJob(sPathA, jobs.a, -1);
    // B gets the proof the window has, like A.
    m_pCompare = new CompareSession(m_renderer, sPathA, jobs.b, sPathB, jobs.difference, this);
    m_pCompare->Renderer(CompareSession::Shown::kB)->SetProofColours(m_proofColours);
    connect(m_pCompare, &CompareSession::Updated, this, [this] {
        m_pView->PlatesChanged();
        RefreshCompareLabel();
        if (m_lastDot) OnCursor(m_lastDot);
    });
    connect(m_pCompare, &CompareSession::Progress, this, [this](double dDone) {
        m_dCompareProgress = dDone;
        RefreshCompareLabel();
    });
    // The plates take the session's plate count, and the extent covers both jobs, so both fit,
    // scroll and clamp alike.
    m_pView->SetPlateCount(m_pCompare->Plates());
    m_pView->SetExtent(QSize(m_pCompare->Width(), m_pCompare->Height()));
    m_pPlates->Rebuild();
    const InspectedJob& b = m_pCompare->Renderer(CompareSession::Shown::kB)->Job();
    // B's levels are built with B's own layer count and depth.
    m_pCompare->Start(DotShader(m_pView->PlatesFor(b.LayerCount()), b.nColorBit));
    // A is shown first, so B next shows B.
    m_nLastJob = 0;
    m_dCompareProgress = 0;
    for (QAction* pAction : m_compareActions)
        pAction->setEnabled(true);
    setWindowTitle(tr("%1 ↔ %2 — Tintarium Inspector")
                       .arg(QFileInfo(sPathA).fileName(), QFileInfo(sPathB).fileName()));
    RefreshCompareLabel();
}

// Returns the window to showing A alone; does nothing outside compare mode.
void InspectorWindow::EndComparison() {
    if (!m_pCompare) return;
    // The session's background work stops before the object that holds it is deleted.
    m_pCompare->Stop();
    delete m_pCompare;
    m_pCompare = nullptr;
    for (QAction* pAction : m_compareActions)
        pAction->setEnabled(false);
    m_pCompareLabel->hide();
    if (!m_renderer) return;
    // The view may be showing B or the difference, so A's renderer is put back in place.
    m_pView->SwapRenderer(m_renderer);
    m_pView->SetExtent(std::nullopt);
    // The plates go back to A's count, and the extent to A's own size.
    m_pView->SetPlateCount(m_renderer->Job().LayerCount());
    m_pPlates->Rebuild();
    setWindowTitle(tr("%1 — Tintarium Inspector").arg(QFileInfo(m_sPath).fileName()));
}

// 0 shows A, 1 B, 2 the difference; asking for the difference while it is shown goes back.
void InspectorWindow::ShowCompared(int nShown) {
    if (!m_pCompare) return;
    // The difference key goes back to the job shown before it.
    if (nShown == 2 && m_pCompare->Current() == CompareSession::Shown::kDifference)
        nShown = m_nLastJob;
    // Only A or B is remembered: with A last shown, D, D shows the difference and then A again.
    if (nShown != 2) m_nLastJob = nShown;
    m_pCompare->SetShown(static_cast<CompareSession::Shown>(nShown));
    m_pView->SwapRenderer(m_pCompare->CurrentRenderer());
    RefreshCompareLabel();
    if (m_lastDot) OnCursor(m_lastDot);
}

// Moves to the next (1) or previous (−1) region of changed dots in the visible plates and fits it
// into the view.
void InspectorWindow::StepRegion(int nStep) {
    if (!m_pCompare) return;
    const std::optional<CompareSession::Region> region =
        m_pCompare->Step(nStep, m_pView->Plates().VisibleMask());
    if (region) {
        const ChangeRegion& r = region->box;
        // The box's corners are inclusive: x0 10 and x1 19 give a width of 10 dots.
        m_pView->GoTo(QRectF(r.x0, r.y0, r.x1 - r.x0 + 1.0, r.y1 - r.y0 + 1.0), false);
    }
    RefreshCompareLabel();
}

void InspectorWindow::RefreshCompareLabel() {
    if (!m_pCompare) return;
    m_pCompareLabel->setText(m_pCompare->StatusText(m_dCompareProgress));
    m_pCompareLabel->show();
}

// In compare mode B, D and N (with Shift, backwards) work here; any other key, or any key outside
// compare mode, goes to QMainWindow.
void InspectorWindow::keyPressEvent(QKeyEvent* pEvent) {
    if (m_pCompare) {
        const bool bShift = pEvent->modifiers() & Qt::ShiftModifier;
        switch (pEvent->key()) {
        case Qt::Key_B:
            ShowCompared(m_nLastJob == 0 ? 1 : 0);
            return;
        case Qt::Key_D:
            ShowCompared(2);
            return;
        case Qt::Key_N:
            StepRegion(bShift ? -1 : 1);
            return;
        default:
            break;
        }
    }
    QMainWindow::keyPressEvent(pEvent);
}
