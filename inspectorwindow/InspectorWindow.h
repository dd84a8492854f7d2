#pragma once
// The inspector's main window: the view between rulers, the plates and selection docks, the
// readout in the status bar, and the menus. It shows a job whose layers it shares with their
// owner, builds the overview levels in the background and remembers its own settings.
#include "inspect/ComparisonFit.h"
#include "inspect/InspectedJob.h"
#include "inspectorwindow/ProofDialog.h"
#include "inspectorwindow/Ruler.h"

#include <QList>
#include <QMainWindow>
#include <QPointF>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class CompareSession;
class InspectorView;
class OverviewBuilder;
class PlatesPanel;
class ProofColours;
class SelectionMeasurer;
class SelectionPanel;
class QLabel;
class QProgressBar;
class QAction;
class QMenu;
class ViewRenderer;

class InspectorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit InspectorWindow(QWidget* pParent = nullptr);
    ~InspectorWindow() override;

    // Shows the job read from sPath; nRow picks the plate shown alone (0..layers - 1) or, beyond
    // that or when negative, the composite of every plate.
    void ShowJob(const QString& sPath, const InspectedJob& job, int nRow);

    InspectorView* View() const { return m_pView; }
    PlatesPanel* Plates() const { return m_pPlates; }
    SelectionPanel* Selection() const { return m_pSelection; }
    QLabel* ReadoutLabel() const { return m_pReadout; }
    QString Path() const { return m_sPath; }
    // True while overview levels are being built.
    bool Building() const;
    // True while the figures of the latest selection are being measured.
    bool Measuring() const;
    // What the window adds beside the layers it shows: the overview levels of its job (built or
    // to be built) and its screen buffers; 0 with no job.
    std::uint64_t AddedBytes() const;
    // True when the window shows exactly these layers (the same memory).
    bool ShowsLayers(const std::vector<cv::Mat>& layers) const;

    // Opens a file in this window, read from the file as the inspector alone reads it; from then
    // on the window shows its own file and no longer follows the main dialog's. False, with the
    // reason in *psError, when the file cannot be opened.
    bool OpenFile(const QString& sPath, QString* psError);
    // Compares the window's job (A) with another file (B) in one view: both read from their
    // files; B and the difference are shown in place of A by keys (B, D), N and Shift+N step
    // through the regions of changed dots. False, with the reason in *psError, when either file
    // cannot be opened or both do not fit in memory.
    bool CompareFiles(const QString& sPathA, const QString& sPathB, QString* psError);
    // Shows jobs already opened and fitted for comparison, A read from sPathA.
    void ShowComparison(const QString& sPathA, const ComparedJobs& jobs, const QString& sPathB);
    // The comparison shown, or null.
    CompareSession* Comparison() const { return m_pCompare; }
    // Ends the comparison: the window shows A alone again.
    void EndComparison();
    // True once the window shows a file of its own choosing.
    bool HasOwnFile() const { return m_bOwnFile; }
    // The files opened here lately, newest first.
    QStringList RecentFiles() const;
    // The help texts: the keys the view answers, and what the program is.
    static QString ShortcutsText();
    static QString AboutText();

    // A note the status bar keeps beside the readout (why the main window did not open).
    void SetNote(const QString& sNote);
    // True once the window has said that its file changed on disk.
    bool SaidFileChanged() const { return m_bSaidChanged; }
    // Looks whether the file shown changed on disk, and says so once (also every second).
    void CheckFile();

    // Saves the visible area as shown, as PNG; false with the reason when it cannot.
    bool ExportView(const QString& sPath, QString* psError) const;
    // The colour-managed proof of the view, with the settings of ProofChoice(): switched on or
    // off. Switching on fails, with the reason in *psError and the proof left off, when the
    // profile cannot be used.
    bool SetProofOn(bool bOn, QString* psError = nullptr);
    bool ProofOn() const { return m_proof != nullptr; }
    // View → Proof colours and the settings dialog: the profile is opened and its colours made on
    // a thread of their own, since that takes longer than a frame; the picture stays as it was
    // until they are ready, then shows the proof, or says why the proof stays off.
    void RequestProof(bool bOn);
    // True while a proof asked for is being made.
    bool ProofPending() const { return m_bProofPending; }
    // Takes new proof settings and remembers them; a proof shown is redone with them, and is
    // switched off (false, with the reason) when the profile cannot be used.
    bool SetProofChoice(const ProofChoice& choice, QString* psError = nullptr);
    const ProofChoice& Proof() const { return m_proofChoice; }
    // View → Proof colours.
    QAction* ProofAction() const { return m_pProofAction; }
    // The readout text for a dot position (what the status bar shows under the cursor).
    QString ReadoutText(QPointF dot) const;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void BuildMenus();
    void AskAndOpen();
    void RefreshRecentMenu();
    void OnPlatesChanged();
    void OnCursor(std::optional<QPointF> dot);
    void OnSelection();
    void RequestLightLevels();
    void AskAndExport();
    void LoadSettings();
    void SaveSettings() const;
    void SetRulerUnit(Ruler::Unit unit);
    void AskAndCompare();
    // Shows A, B or the difference in place.
    void ShowCompared(int nShown);
    void StepRegion(int nStep);
    void RefreshCompareLabel();
    // Gives the renderers the proof (or none), redraws and says what is proofed.
    void ApplyProof();
    void AskProofSettings();
    void ShowProofRefusal(const QString& sError);
    void StartProofBuild();
    void ProofBuilt(std::uint64_t nSerial, std::shared_ptr<const ProofColours> colours,
                    const QString& sError);

    InspectorView* m_pView;
    Ruler* m_pTopRuler;
    Ruler* m_pLeftRuler;
    PlatesPanel* m_pPlates;
    SelectionPanel* m_pSelection;
    QLabel* m_pReadout;
    QLabel* m_pZoom;
    QLabel* m_pNote;
    QProgressBar* m_pProgress;
    QLabel* m_pCompareLabel;
    QLabel* m_pProofLabel;
    QAction* m_pProofAction = nullptr;
    ProofChoice m_proofChoice;
    std::shared_ptr<const ProofTransform> m_proof;      // null while the proof is off
    std::shared_ptr<const ProofColours> m_proofColours; // its colours for the job shown
    // The proof being made in the background: the request it answers (an older one is dropped).
    std::thread m_proofThread;
    std::uint64_t m_nProofSerial = 0;
    bool m_bProofPending = false;
    bool m_bProofBuilding = false;
    CompareSession* m_pCompare = nullptr;
    // A or B, whichever the difference view goes back to.
    int m_nLastJob = 0;
    double m_dCompareProgress = 0;
    QList<QAction*> m_compareActions;
    bool m_bSaidChanged = false;
    bool m_bOwnFile = false;
    QMenu* m_pRecent = nullptr;
    OverviewBuilder* m_pBuilder;
    SelectionMeasurer* m_pMeasurer;
    std::shared_ptr<ViewRenderer> m_renderer;
    QString m_sPath;
    std::optional<QPointF> m_lastDot;
    // The shading the light levels were last asked for.
    std::string m_sLightKey;
};
