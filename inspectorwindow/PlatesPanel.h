#pragma once
// The plates dock: every layer with its ink name and colour swatch, a check box to switch it on
// or off, a solo button to show it alone, a colour button for extra inks; grey mode for a plate
// shown alone; the ink order; the total-ink overlay, its limit and the sampling window.
#include "inspect/InkOrder.h"

#include <QWidget>

#include <vector>

class InspectorView;
class QCheckBox;
class QLabel;
class QComboBox;
class QSpinBox;
class QToolButton;
class QGridLayout;

class PlatesPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlatesPanel(InspectorView* pView, QWidget* pParent = nullptr);

    // Rebuilds the rows for the view's current plates and overlay.
    void Rebuild();

    QCheckBox* PlateCheck(int nPlate) const {
        return m_checks.at(static_cast<std::size_t>(nPlate));
    }
    QToolButton* SoloButton(int nPlate) const {
        return m_solos.at(static_cast<std::size_t>(nPlate));
    }
    QCheckBox* GreyCheck() const { return m_pGrey; }
    QCheckBox* OverlayCheck() const { return m_pOverlay; }
    QSpinBox* LimitSpin() const { return m_pLimit; }
    QComboBox* WindowCombo() const { return m_pWindow; }
    QComboBox* OrderCombo() const { return m_pOrder; }
    QToolButton* MarkColourButton() const { return m_pMarkColour; }
    // What the marks' shades mean, for the current limit and plates.
    QString LegendText() const;

    // Every order of the four letters, the default first.
    static std::vector<std::string> AllOrders();
    // The plate's ink name in the user's language.
    static QString PlateName(const class PlateSet& plates, int nPlate);

signals:
    // The plates or the overlay changed: the picture and the figures must follow.
    void Changed();
    // The user changed a setting that is remembered.
    void SettingsChanged();

private:
    void ChooseColour(int nPlate);
    void RefreshRows();

    InspectorView* m_pView;
    QGridLayout* m_pRows = nullptr;
    QWidget* m_pRowsHost = nullptr;
    std::vector<QCheckBox*> m_checks;
    std::vector<QToolButton*> m_solos;
    std::vector<QToolButton*> m_colours;
    QCheckBox* m_pGrey = nullptr;
    QComboBox* m_pOrder = nullptr;
    QCheckBox* m_pOverlay = nullptr;
    QSpinBox* m_pLimit = nullptr;
    QComboBox* m_pWindow = nullptr;
    QToolButton* m_pMarkColour = nullptr;
    QLabel* m_pLegend = nullptr;
};
