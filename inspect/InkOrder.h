#pragma once
// Which ink each of the layers 0-3 holds. The file names no inks; by default the layers are cyan,
// magenta, yellow and black, as the composite takes them, and a RIP that writes another order is
// described by a string such as "KCMY".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class InkRole : std::uint8_t { Cyan, Magenta, Yellow, Black };

// An sRGB display colour.
struct Rgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// "Cyan", "Magenta", "Yellow" or "Black".
std::string_view InkRoleName(InkRole role);
// The colour of a full dot of the ink: cyan (0,255,255), magenta, yellow, black.
Rgb8 InkRoleColour(InkRole role);

class InkOrder {
public:
    // Cyan, magenta, yellow, black.
    InkOrder();

    // Reads four letters, each of C, M, Y and K once (either case). On anything else returns
    // nothing and puts a message for the user into *psError when given.
    static std::optional<InkOrder> Parse(std::string_view sText, std::string* psError = nullptr);

    // The role of layer nLayer (0..3).
    InkRole RoleOf(int nLayer) const { return m_roles.at(static_cast<std::size_t>(nLayer)); }
    // The layer (0..3) holding the ink.
    int LayerOf(InkRole role) const;
    // The four letters, e.g. "KCMY".
    std::string Letters() const;

    friend bool operator==(const InkOrder&, const InkOrder&) = default;

private:
    std::array<InkRole, 4> m_roles;
};
