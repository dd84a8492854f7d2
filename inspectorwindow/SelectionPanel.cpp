/*
 * Shows one measurement as text in a read-only editor, keeping the stats and ink order so that
 * Copy and Save act on what is shown. Show chooses the text: the figures from TextOf, else the
 * error, else a usage hint, and enables both buttons only when there are figures. SaveJson writes
 * StatsAsJson through QSaveFile, naming the source path set by SetSource; AskAndSaveJson wraps it
 * in a file dialog and a warning box.
 */
#include "inspectorwindow/SelectionPanel.h"

#include "inspect/PlateSet.h"
#include "inspect/StatsReport.h"
#include "inspectorwindow/PlatesPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

SelectionPanel::SelectionPanel(QWidget* pParent) : QWidget(pParent) {
    auto* pLayout = new QVBoxLayout(this);
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    m_pText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pLayout->addWidget(m_pText);
    auto* pButtons = new QHBoxLayout;
    m_pCopy = new QPushButton(tr("Copy"), this);
    m_pSave = new QPushButton(tr("Save as JSON…"), this);
    pButtons->addWidget(m_pCopy);
    pButtons->addWidget(m_pSave);
    pButtons->addStretch(1);
    pLayout->addLayout(pButtons);
    connect(m_pCopy, &QPushButton::clicked, this, &SelectionPanel::CopyToClipboard);
    connect(m_pSave, &QPushButton::clicked, this, &SelectionPanel::AskAndSaveJson);
    // Starts with the hint and both buttons disabled.
    Show(std::nullopt, InkOrder(), QString());
}

void SelectionPanel::Show(std::optional<SelectionStats> stats, const InkOrder& order,
                          const QString& sError) {
    m_stats = std::move(stats);
    // Kept so that a later save writes the figures with the order they were shown with.
    m_order = order;
    // An error shows only when no stats came with it.
    if (m_stats)
        m_pText->setPlainText(TextOf(*m_stats, m_order));
    else if (!sError.isEmpty())
        m_pText->setPlainText(sError);
    else
        m_pText->setPlainText(tr("Drag with Shift held (or with the selection tool) to measure "
                                 "a rectangle."));
    m_pCopy->setEnabled(m_stats.has_value());
    m_pSave->setEnabled(m_stats.has_value());
}

namespace {

// Two decimals, e.g. 3.14159 gives "3.14".
QString Fixed(double d) {
    return QString::number(d, 'f', 2);
}

} // namespace

QString SelectionPanel::TextOf(const SelectionStats& s, const InkOrder& order) {
    const DotRect& r = s.rect;
    QString sText =
        tr("Region: %1 x %2 dots at %3, %4").arg(r.nWidth).arg(r.nHeight).arg(r.nX).arg(r.nY);
    // The size in millimetres is added only when both dimensions are present.
    if (s.dWidthMm && s.dHeightMm)
        sText += tr(" (%1 x %2 mm)").arg(Fixed(*s.dWidthMm), Fixed(*s.dHeightMm));
    sText += QLatin1Char('\n');
    for (std::size_t l = 0; l < s.layers.size(); ++l) {
        // Layers 0 to 3 take their plate names from a four-plate set in the given order; any
        // further layer reads "extra ink".
        const QString sName = l < 4
                                  ? PlatesPanel::PlateName(PlateSet(4, order), static_cast<int>(l))
                                  : tr("extra ink");
        sText +=
            tr("Layer %1 (%2): mean ink %3 %, inked dots %4 %")
                .arg(l)
                .arg(sName, Fixed(s.layers[l].dMeanInkPercent), Fixed(s.layers[l].dInkedPercent));
        sText += QLatin1Char('\n');
    }
    // One summary line, e.g. dMaxPercent 312.5, nLimitPercent 300, dAbovePercent 1.2 and
    // nAboveDots 480 give "...: max 312.50 %, above 300 %: 1.20 % of dots (480)".
    const auto total = [&](const QString& sTitle, const TotalInkStats& t) {
        return tr("%1: max %2 %, above %3 %: %4 % of dots (%5)")
                   .arg(sTitle, Fixed(t.dMaxPercent))
                   .arg(s.nLimitPercent)
                   .arg(Fixed(t.dAbovePercent))
                   .arg(t.nAboveDots) +
               QLatin1Char('\n');
    };
    // %1 appears twice, so a window of 3 reads "window 3 x 3".
    sText += total(tr("Total ink (window %1 x %1)").arg(s.nWindow), s.total);
    // Only when the stats carry the total of the first four layers.
    if (s.firstFour) sText += total(tr("Total ink of layers 0-3"), *s.firstFour);
    return sText;
}

QString SelectionPanel::Text() const {
    // Returns whatever is shown, the hint or error included; CopyToClipboard checks m_stats before
    // using it.
    return m_pText->toPlainText();
}

void SelectionPanel::CopyToClipboard() {
    if (m_stats) QApplication::clipboard()->setText(Text());
}

void SelectionPanel::SetSource(const QString& sPath) {
    m_sSource = sPath;
}

bool SelectionPanel::SaveJson(const QString& sPath, QString* psError) const {
    if (!m_stats) return false;
    // Written to a temporary file and renamed: a failed save leaves an older file whole.
    QSaveFile file(sPath);
    StatsSource source;
    const QFileInfo info(m_sSource);
    source.sPath = info.absoluteFilePath().toStdString();
    // Clamped at zero before the unsigned cast so a negative size cannot wrap to a huge count.
    source.nBytes = static_cast<std::uint64_t>(std::max<qint64>(info.size(), 0));
    const QByteArray json = QByteArray::fromStdString(
        StatsAsJson(*m_stats, m_order, m_sSource.isEmpty() ? nullptr : &source));
    // A failed open or short write skips commit, and QSaveFile then discards its temporary file;
    // errorString describes whichever step failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        if (psError) *psError = file.errorString();
        return false;
    }
    return true;
}

void SelectionPanel::AskAndSaveJson() {
    // completeBaseName keeps everything before the last dot: "/jobs/poster.v2.prn" offers
    // "poster.v2-selection.json".
    const QString sOffered = m_sSource.isEmpty() ? QStringLiteral("selection.json")
                                                 : QFileInfo(m_sSource).completeBaseName() +
                                                       QStringLiteral("-selection.json");
    const QString sPath =
        QFileDialog::getSaveFileName(this, tr("Save the figures"), sOffered, tr("JSON (*.json)"));
    // An empty path means the dialog was cancelled.
    if (sPath.isEmpty()) return;
    QString sError;
    if (!SaveJson(sPath, &sError))
        QMessageBox::warning(this, tr("Save the figures"),
                             tr("Could not save %1: %2").arg(sPath, sError));
}
