/*
 * Builds the plates dock over the InspectorView's PlateSet and OverlaySettings and edits them in
 * place: each control writes straight into the view's state, then emits Changed, and the controls
 * whose values are remembered also emit SettingsChanged. Rebuild creates one row per plate and
 * loads every control from the view under signal blockers; RefreshRows then updates the rows'
 * text, swatches, checks and solo state without creating anything. The per-plate handlers capture
 * the row index, and Rebuild is the only place rows are made, so only Rebuild brings the rows into
 * line after the view's plate count changes.
 */
#include "inspectorwindow/PlatesPanel.h"

#include "inspectorwindow/InspectorView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sampling window sizes, in dots per side; each becomes a combo item whose data is the size, and
// Rebuild picks the item whose data equals the overlay's nWindow, falling back to the first (1)
// when none does.
constexpr int kWindows[] = {1, 3, 5, 11, 31, 51, 101};

// A flat 16 × 16 icon of the colour, for the plate rows and the mark colour button.
QIcon Swatch(Rgb8 colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(colour.r, colour.g, colour.b));
    return QIcon(pixmap);
}

} // namespace

// The most the visible plates can carry is 100 % each, e.g. three visible plates give 300 %; a
// limit at or above that has no shading to describe, so the text says so instead.
QString PlatesPanel::LegendText() const {
    const int nMost = 100 * static_cast<int>(m_pView->Plates().Visible().size());
    const int nLimit = m_pView->Overlay().nLimitPercent;
    if (nLimit >= nMost) return tr("The visible plates cannot carry more than %1 %.").arg(nMost);
    return tr("Marks are faint just above %1 %, full at %2 %.").arg(nLimit).arg(nMost);
}

// Layers 4 and up are named by index alone, whatever the ink order; layers 0 to 3 take their role
// from the order, and a role outside the four cases falls through to the name the PlateSet stores.
QString PlatesPanel::PlateName(const PlateSet& plates, int nPlate) {
    // An extra ink is known by its layer, the same in the plates, the readout and the figures.
    if (nPlate >= 4) return tr("Layer %1 (extra ink)").arg(nPlate);
    switch (plates.Order().RoleOf(nPlate)) {
    case InkRole::Cyan:
        return tr("Cyan");
    case InkRole::Magenta:
        return tr("Magenta");
    case InkRole::Yellow:
        return tr("Yellow");
    case InkRole::Black:
        return tr("Black");
    }
    return QString::fromStdString(plates.Name(nPlate));
}

// Starting from the letters sorted lets next_permutation walk all 24 orders lexicographically;
// stable_partition then moves CMYK to the front and keeps the other 23 in sorted order.
std::vector<std::string> PlatesPanel::AllOrders() {
    std::string sLetters = "CKMY";
    std::vector<std::string> orders;
    do {
        orders.push_back(sLetters);
    } while (std::next_permutation(sLetters.begin(), sLetters.end()));
    std::stable_partition(orders.begin(), orders.end(),
                          [](const std::string& s) { return s == "CMYK"; });
    return orders;
}

PlatesPanel::PlatesPanel(InspectorView* pView, QWidget* pParent)
    : QWidget(pParent), m_pView(pView) {
    auto* pLayout = new QVBoxLayout(this);

    auto* pPlates = new QGroupBox(tr("Plates"), this);
    auto* pPlatesLayout = new QVBoxLayout(pPlates);
    m_pRowsHost = new QWidget(pPlates);
    m_pRows = new QGridLayout(m_pRowsHost);
    m_pRows->setContentsMargins(0, 0, 0, 0);
    pPlatesLayout->addWidget(m_pRowsHost);
    m_pGrey = new QCheckBox(tr("Show a plate alone in grey"), pPlates);
    pPlatesLayout->addWidget(m_pGrey);
    auto* pOrderForm = new QFormLayout;
    m_pOrder = new QComboBox(pPlates);
    // The item text is the order's letters, which the order handler parses back and Rebuild
    // selects by text.
    for (const std::string& sOrder : AllOrders())
        m_pOrder->addItem(QString::fromStdString(sOrder));
    m_pOrder->setToolTip(tr("Which ink layers 0 to 3 hold, in layer order"));
    pOrderForm->addRow(tr("Ink order:"), m_pOrder);
    pPlatesLayout->addLayout(pOrderForm);
    pLayout->addWidget(pPlates);

    auto* pTotal = new QGroupBox(tr("Total ink"), this);
    auto* pTotalForm = new QFormLayout(pTotal);
    m_pOverlay = new QCheckBox(tr("Mark total ink above the limit"), pTotal);
    pTotalForm->addRow(m_pOverlay);
    m_pLimit = new QSpinBox(pTotal);
    m_pLimit->setSuffix(QStringLiteral(" %"));
    pTotalForm->addRow(tr("Limit:"), m_pLimit);
    m_pWindow = new QComboBox(pTotal);
    for (const int nWindow : kWindows)
        m_pWindow->addItem(tr("%1 × %1 dots").arg(nWindow), nWindow);
    pTotalForm->addRow(tr("Sampling window:"), m_pWindow);
    m_pMarkColour = new QToolButton(pTotal);
    m_pMarkColour->setText(tr("Colour…"));
    m_pMarkColour->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pTotalForm->addRow(tr("Marks:"), m_pMarkColour);
    m_pLegend = new QLabel(pTotal);
    m_pLegend->setWordWrap(true);
    pTotalForm->addRow(m_pLegend);
    pLayout->addWidget(pTotal);
    pLayout->addStretch(1);

    // Grey mode, like the overlay switch, the plate checks and the solo buttons, emits Changed but
    // not SettingsChanged, so it is not among the remembered settings.
    connect(m_pGrey, &QCheckBox::toggled, this, [this](bool bOn) {
        m_pView->Plates().SetGrey(bOn);
        emit Changed();
    });
    // A text that does not parse, or the order already in use, is ignored; a new order renames the
    // first four rows, so RefreshRows runs before the signals.
    connect(m_pOrder, &QComboBox::currentTextChanged, this, [this](const QString& sText) {
        const std::optional<InkOrder> order = InkOrder::Parse(sText.toStdString());
        if (!order || *order == m_pView->Plates().Order()) return;
        m_pView->Plates().SetOrder(*order);
        RefreshRows();
        emit Changed();
        emit SettingsChanged();
    });
    connect(m_pOverlay, &QCheckBox::toggled, this, [this](bool bOn) {
        m_pView->Overlay().bEnabled = bOn;
        emit Changed();
    });
    connect(m_pMarkColour, &QToolButton::clicked, this, [this] {
        const Rgb8 old = m_pView->Overlay().colour;
        const QColor chosen = QColorDialog::getColor(QColor(old.r, old.g, old.b), this,
                                                     tr("Colour of the total-ink marks"));
        if (!chosen.isValid()) return;
        m_pView->Overlay().colour =
            Rgb8{static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                 static_cast<std::uint8_t>(chosen.blue())};
        // Refreshes the mark button's swatch with the new colour.
        RefreshRows();
        emit Changed();
        emit SettingsChanged();
    });
    // The equality check keeps a value the overlay already holds from being written and announced
    // again; RefreshRows follows because the legend depends on the limit.
    connect(m_pLimit, &QSpinBox::valueChanged, this, [this](int nValue) {
        if (m_pView->Overlay().nLimitPercent == nValue) return;
        m_pView->Overlay().nLimitPercent = nValue;
        RefreshRows();
        emit Changed();
        emit SettingsChanged();
    });
    connect(m_pWindow, &QComboBox::currentIndexChanged, this, [this](int nIndex) {
        const int nWindow = m_pWindow->itemData(nIndex).toInt();
        // Items without positive data and the window already in use are both ignored.
        if (nWindow <= 0 || m_pView->Overlay().nWindow == nWindow) return;
        m_pView->Overlay().nWindow = nWindow;
        emit Changed();
        emit SettingsChanged();
    });
    // Runs after every connection is made; its signal blockers keep the initial loading from
    // reaching the handlers.
    Rebuild();
}

// Deletes the host's direct children, which are the row widgets, then clears the three pointer
// lists so that indices again start at layer 0.
void PlatesPanel::Rebuild() {
    for (auto* pWidget : m_pRowsHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete pWidget;
    m_checks.clear();
    m_solos.clear();
    m_colours.clear();
    const PlateSet& plates = m_pView->Plates();
    for (int n = 0; n < plates.Count(); ++n) {
        auto* pCheck = new QCheckBox(m_pRowsHost);
        // n is captured by value, so each handler acts on its own layer.
        connect(pCheck, &QCheckBox::toggled, this, [this, n](bool bOn) {
            m_pView->Plates().SetEnabled(n, bOn);
            emit Changed();
        });
        auto* pSolo = new QToolButton(m_pRowsHost);
        pSolo->setText(tr("Solo"));
        pSolo->setCheckable(true);
        pSolo->setToolTip(tr("Show this plate alone"));
        // Checking one plate's solo replaces any other, and RefreshRows then unchecks the old
        // button; unchecking clears the solo only when this plate holds it.
        connect(pSolo, &QToolButton::toggled, this, [this, n](bool bOn) {
            PlateSet& set = m_pView->Plates();
            if (bOn)
                set.SetSolo(n);
            else if (set.Solo() == n)
                set.SetSolo(std::nullopt);
            RefreshRows();
            emit Changed();
        });
        m_pRows->addWidget(pCheck, n, 0);
        m_pRows->addWidget(pSolo, n, 1);
        m_checks.push_back(pCheck);
        m_solos.push_back(pSolo);
        // Only layers 4 and up get a colour button, so m_colours is indexed by n - 4, not by the
        // layer.
        if (n >= 4) {
            auto* pColour = new QToolButton(m_pRowsHost);
            pColour->setText(tr("Colour…"));
            connect(pColour, &QToolButton::clicked, this, [this, n] { ChooseColour(n); });
            m_pRows->addWidget(pColour, n, 2);
            m_colours.push_back(pColour);
        }
    }
    const OverlaySettings& overlay = m_pView->Overlay();
    // Blocked while the values load so that the handlers neither write back nor emit; each blocker
    // lasts to the end of the function, through RefreshRows.
    const QSignalBlocker blockLimit(m_pLimit);
    // One to 100 % per plate, and at least 100 with no plates, e.g. six plates allow 1 to 600;
    // setValue clamps the shown limit into that range.
    m_pLimit->setRange(1, 100 * std::max(1, plates.Count()));
    m_pLimit->setValue(overlay.nLimitPercent);
    const QSignalBlocker blockWindow(m_pWindow);
    m_pWindow->setCurrentIndex(std::max(0, m_pWindow->findData(overlay.nWindow)));
    const QSignalBlocker blockOverlay(m_pOverlay);
    m_pOverlay->setChecked(overlay.bEnabled);
    const QSignalBlocker blockOrder(m_pOrder);
    m_pOrder->setCurrentText(QString::fromStdString(plates.Order().Letters()));
    const QSignalBlocker blockGrey(m_pGrey);
    m_pGrey->setChecked(plates.Grey());
    RefreshRows();
}

void PlatesPanel::RefreshRows() {
    const PlateSet& plates = m_pView->Plates();
    for (int n = 0; n < static_cast<int>(m_checks.size()); ++n) {
        QCheckBox* pCheck = m_checks[static_cast<std::size_t>(n)];
        const QSignalBlocker block(pCheck);
        pCheck->setText(n >= 4 ? PlateName(plates, n)
                               : tr("%1 (layer %2)").arg(PlateName(plates, n)).arg(n));
        pCheck->setIcon(Swatch(plates.Colour(n)));
        pCheck->setChecked(plates.IsEnabled(n));
        QToolButton* pSolo = m_solos[static_cast<std::size_t>(n)];
        const QSignalBlocker blockSolo(pSolo);
        pSolo->setChecked(plates.Solo() == n);
        // With a plate alone, the others' rows are greyed: they are not shown.
        pCheck->setEnabled(!plates.Solo() || *plates.Solo() == n);
    }
    const Rgb8 mark = m_pView->Overlay().colour;
    m_pMarkColour->setIcon(Swatch(mark));
    m_pLegend->setText(LegendText());
}

// A cancelled dialog gives an invalid colour and changes nothing; a false return from
// SetExtraColour likewise leaves the rows and signals alone.
void PlatesPanel::ChooseColour(int nPlate) {
    const Rgb8 old = m_pView->Plates().Colour(nPlate);
    const QColor chosen = QColorDialog::getColor(QColor(old.r, old.g, old.b), this,
                                                 tr("Display colour of layer %1").arg(nPlate));
    if (!chosen.isValid()) return;
    const Rgb8 colour{static_cast<std::uint8_t>(chosen.red()),
                      static_cast<std::uint8_t>(chosen.green()),
                      static_cast<std::uint8_t>(chosen.blue())};
    if (!m_pView->Plates().SetExtraColour(nPlate, colour)) return;
    RefreshRows();
    emit Changed();
    emit SettingsChanged();
}
