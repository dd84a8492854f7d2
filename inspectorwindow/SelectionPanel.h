#pragma once
// The selection dock: the figures of the selected rectangle as the core measures them, with
// buttons to copy them as text and to save them as JSON.
#include "inspect/InkOrder.h"
#include "inspect/SelectionStats.h"

#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QPushButton;

class SelectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit SelectionPanel(QWidget* pParent = nullptr);

    // The file the figures are measured in: named by the saved JSON, and its name (with
    // "-selection.json") the file name offered.
    void SetSource(const QString& sPath);
    // Shows the figures (or a hint when there are none).
    void Show(std::optional<SelectionStats> stats, const InkOrder& order, const QString& sError);
    const std::optional<SelectionStats>& Stats() const { return m_stats; }
    QString Text() const;

    // The figures as the panel shows and copies them, in the user's language (the saved JSON
    // keeps its keys).
    static QString TextOf(const SelectionStats& stats, const InkOrder& order);

    void CopyToClipboard();
    // Writes the JSON to sPath; false, with the reason in *psError, when it cannot.
    bool SaveJson(const QString& sPath, QString* psError) const;

private:
    void AskAndSaveJson();

    QPlainTextEdit* m_pText;
    QPushButton* m_pCopy;
    QPushButton* m_pSave;
    std::optional<SelectionStats> m_stats;
    InkOrder m_order;
    QString m_sSource;
};
