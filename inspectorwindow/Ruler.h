#pragma once
// A ruler along the top or left edge of the inspector's view, in mm or inches from the file's
// resolution on that axis; without a resolution it counts dots.
#include <QWidget>

class InspectorView;

class Ruler : public QWidget {
    Q_OBJECT
public:
    enum class Unit { Millimetre, Inch };

    Ruler(Qt::Orientation orientation, InspectorView* pView, QWidget* pParent = nullptr);

    void SetUnit(Unit unit);
    Unit GetUnit() const { return m_unit; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    Qt::Orientation m_orientation;
    InspectorView* m_pView;
    Unit m_unit = Unit::Millimetre;
};
