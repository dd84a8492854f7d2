/*
 * Holds the inspector's per-layer display state and bumps a revision counter only when a setter
 * really changes something, so comparing Revision values tells whether a cached picture is stale.
 * Names and colours of layers 0-3 come from the ink order's roles, while layers from 4 up keep a
 * colour of their own. Visible derives the drawn plates from the solo or the enabled flags, and
 * IsFourColourComposite, ShowsGrey and VisibleMask are all computed from it. ForLayers rebuilds a
 * set for another layer count and carries state across.
 */
#include "inspect/PlateSet.h"

#include <algorithm>

namespace {

bool InRange(int nPlate, int nCount) {
    return nPlate >= 0 && nPlate < nCount;
}

} // namespace

PlateSet::PlateSet(int nLayers, const InkOrder& order) : m_order(order) {
    // The clamp means Count is never zero: nLayers 10 gives 8 plates, 0 or below gives 1.
    m_plates.resize(static_cast<std::size_t>(std::clamp(nLayers, 1, kMaxPlates)));
    // Plates 0-3 keep a default Rgb8 here, because Colour reads their ink role instead of the
    // stored colour.
    for (int i = 4; i < Count(); ++i)
        m_plates[static_cast<std::size_t>(i)].colour = DefaultExtraColour(i);
}

void PlateSet::SetOrder(const InkOrder& order) {
    // An unchanged order leaves the revision alone, so cached pictures stay valid.
    if (order == m_order) return;
    m_order = order;
    ++m_nRevision;
}

std::string PlateSet::Name(int nPlate) const {
    if (!InRange(nPlate, Count())) return {};
    if (nPlate < 4) return std::string(InkRoleName(m_order.RoleOf(nPlate)));
    return "Extra ink " + std::to_string(nPlate + 1);
}

Rgb8 PlateSet::Colour(int nPlate) const {
    if (!InRange(nPlate, Count())) return {};
    if (nPlate < 4) return InkRoleColour(m_order.RoleOf(nPlate));
    return m_plates[static_cast<std::size_t>(nPlate)].colour;
}

bool PlateSet::SetExtraColour(int nPlate, Rgb8 colour) {
    // A valid extra layer returns true even when the colour was already the same and nothing
    // changed.
    if (nPlate < 4 || !InRange(nPlate, Count())) return false;
    Rgb8& current = m_plates[static_cast<std::size_t>(nPlate)].colour;
    if (!(current == colour)) {
        current = colour;
        ++m_nRevision;
    }
    return true;
}

Rgb8 PlateSet::DefaultExtraColour(int nPlate) {
    // Orange, green, violet and blue: far from the process inks and from each other.
    static constexpr Rgb8 kExtras[4] = {{255, 128, 0}, {0, 166, 81}, {128, 0, 200}, {0, 80, 200}};
    // The clamp keeps the index inside the four-entry table: plate 4 takes the first entry, and
    // any plate from 7 up takes the last.
    return kExtras[static_cast<std::size_t>(std::clamp(nPlate - 4, 0, 3))];
}

bool PlateSet::IsEnabled(int nPlate) const {
    return InRange(nPlate, Count()) && m_plates[static_cast<std::size_t>(nPlate)].bEnabled;
}

void PlateSet::SetEnabled(int nPlate, bool bEnabled) {
    if (!InRange(nPlate, Count())) return;
    bool& flag = m_plates[static_cast<std::size_t>(nPlate)].bEnabled;
    if (flag == bEnabled) return;
    flag = bEnabled;
    ++m_nRevision;
}

void PlateSet::SetSolo(std::optional<int> solo) {
    // An out-of-range solo is treated as no solo, so Visible never returns a plate the set lacks.
    if (solo && !InRange(*solo, Count())) solo.reset();
    if (solo == m_solo) return;
    m_solo = solo;
    ++m_nRevision;
}

void PlateSet::SetGrey(bool bGrey) {
    if (bGrey == m_bGrey) return;
    m_bGrey = bGrey;
    ++m_nRevision;
}

std::vector<int> PlateSet::Visible() const {
    // A solo overrides the enabled flags, so even a disabled plate is shown alone.
    if (m_solo) return {*m_solo};
    std::vector<int> visible;
    for (int i = 0; i < Count(); ++i)
        if (IsEnabled(i)) visible.push_back(i);
    return visible;
}

bool PlateSet::IsFourColourComposite() const {
    // Visible lists layers in ascending order, so the comparison is exact; any extra enabled
    // plate, or a solo, makes it false.
    return Visible() == std::vector<int>{0, 1, 2, 3};
}

bool PlateSet::ShowsGrey() const {
    // Exactly one visible plate is either a solo or a single enabled plate.
    return m_bGrey && Visible().size() == 1;
}

PlateSet PlateSet::ForLayers(int nLayers) const {
    // The new set starts with every plate enabled and default colours, and its revision starts
    // again at 1. Copying the overlapping plates carries their colours and flags, and plates
    // beyond the old count stay enabled.
    PlateSet plates(nLayers, m_order);
    plates.m_bGrey = m_bGrey;
    for (int i = 0; i < std::min(Count(), plates.Count()); ++i) {
        plates.m_plates[static_cast<std::size_t>(i)] = m_plates[static_cast<std::size_t>(i)];
    }
    // A solo that the new layer count lacks is dropped, and every plate is disabled instead, so
    // Visible returns nothing.
    if (m_solo && *m_solo < plates.Count()) {
        plates.m_solo = m_solo;
    } else if (m_solo) {
        for (Plate& plate : plates.m_plates)
            plate.bEnabled = false;
    }
    return plates;
}

std::uint32_t PlateSet::VisibleMask() const {
    std::uint32_t nMask = 0;
    for (const int n : Visible())
        nMask |= 1u << n;
    return nMask;
}
