#pragma once
// The plates of a job as the inspector shows them: each layer's ink name and display colour,
// which plates are switched on, which one (if any) is shown alone, and whether a plate shown
// alone is drawn as grey (ink dark on white).
#include "inspect/InkOrder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PlateSet {
public:
    static constexpr int kMaxPlates = 8;

    // nLayers plates (clamped to 1..8), all on; layers 0-3 take their roles from the ink order,
    // layers 4-7 are extra inks with a default colour each.
    explicit PlateSet(int nLayers, const InkOrder& order = InkOrder());

    int Count() const { return static_cast<int>(m_plates.size()); }
    const InkOrder& Order() const { return m_order; }
    void SetOrder(const InkOrder& order);

    // "Cyan" ... "Black" for layers 0-3, "Extra ink 5" ... for layers 4-7 (counting from 1).
    std::string Name(int nPlate) const;
    Rgb8 Colour(int nPlate) const;
    // Sets the display colour of an extra ink (layers 4-7); false for layers 0-3, whose colour
    // is their ink's.
    bool SetExtraColour(int nPlate, Rgb8 colour);
    // The colour layer nPlate (4-7) has until the user picks another.
    static Rgb8 DefaultExtraColour(int nPlate);

    bool IsEnabled(int nPlate) const;
    void SetEnabled(int nPlate, bool bEnabled);
    std::optional<int> Solo() const { return m_solo; }
    // Shows one plate alone (the enabled flags are kept for when solo ends); nothing ends it.
    void SetSolo(std::optional<int> solo);
    bool Grey() const { return m_bGrey; }
    // With one plate visible, draw it as grey: light = 255 x (1 - ink fraction).
    void SetGrey(bool bGrey);

    // The plates drawn, in layer order: the solo plate, or every enabled one.
    std::vector<int> Visible() const;
    // True when the visible plates are exactly layers 0-3 (cyan, magenta, yellow and black in
    // some order): the picture is then the main composite's.
    bool IsFourColourComposite() const;
    // True when one plate is visible and grey mode is on.
    bool ShowsGrey() const;

    // The same plates for a job of nLayers layers: order, colours, grey mode and which plates
    // are on carry over; a plate this set lacks is on, and a plate shown alone that the job
    // lacks leaves none visible.
    PlateSet ForLayers(int nLayers) const;
    // Bit p set for each visible plate p.
    std::uint32_t VisibleMask() const;

    // Changes with every setting that changes the picture, so that cached pictures can tell.
    std::uint64_t Revision() const { return m_nRevision; }

private:
    struct Plate {
        Rgb8 colour;
        bool bEnabled = true;
    };
    std::vector<Plate> m_plates;
    InkOrder m_order;
    std::optional<int> m_solo;
    bool m_bGrey = false;
    std::uint64_t m_nRevision = 1;
};
