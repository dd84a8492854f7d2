/*
 * Maps the four ink roles to and from their letters, names and display colours, and holds which
 * role each of layers 0-3 carries. Parse accepts exactly four letters that name each role once, in
 * either case.
 */
#include "inspect/InkOrder.h"

namespace {

// Indexed by the InkRole value, so its order must follow the enum's.
constexpr char kLetters[] = {'C', 'M', 'Y', 'K'};

std::optional<InkRole> RoleOfLetter(char c) {
    switch (c) {
    case 'C':
    case 'c':
        return InkRole::Cyan;
    case 'M':
    case 'm':
        return InkRole::Magenta;
    case 'Y':
    case 'y':
        return InkRole::Yellow;
    case 'K':
    case 'k':
        return InkRole::Black;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string_view InkRoleName(InkRole role) {
    switch (role) {
    case InkRole::Cyan:
        return "Cyan";
    case InkRole::Magenta:
        return "Magenta";
    case InkRole::Yellow:
        return "Yellow";
    case InkRole::Black:
        return "Black";
    }
    // Reached only for a value outside the enum.
    return "Black";
}

Rgb8 InkRoleColour(InkRole role) {
    switch (role) {
    case InkRole::Cyan:
        return {0, 255, 255};
    case InkRole::Magenta:
        return {255, 0, 255};
    case InkRole::Yellow:
        return {255, 255, 0};
    case InkRole::Black:
        return {0, 0, 0};
    }
    return {0, 0, 0};
}

InkOrder::InkOrder() : m_roles{InkRole::Cyan, InkRole::Magenta, InkRole::Yellow, InkRole::Black} {}

std::optional<InkOrder> InkOrder::Parse(std::string_view sText, std::string* psError) {
    const auto fail = [&] {
        if (psError)
            *psError = "the ink order must name each of C, M, Y and K once (e.g. CMYK or KCMY), "
                       "not \"" +
                       std::string(sText.substr(0, 16)) + "\"";
        return std::nullopt;
    };
    // Four letters with no repeat name every role, so a parsed order is always complete.
    if (sText.size() != 4) return fail();
    InkOrder order;
    bool bSeen[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<InkRole> role = RoleOfLetter(sText[i]);
        // An unknown letter or a repeat fails: "CMYY" fails at the second Y.
        if (!role || bSeen[static_cast<int>(*role)]) return fail();
        bSeen[static_cast<int>(*role)] = true;
        order.m_roles[i] = *role;
    }
    return order;
}

int InkOrder::LayerOf(InkRole role) const {
    for (int i = 0; i < 4; ++i)
        if (m_roles[static_cast<std::size_t>(i)] == role) return i;
    // Orders from the constructor or from Parse hold every role, so this fallback is not reached
    // for them.
    return 0;
}

std::string InkOrder::Letters() const {
    std::string s;
    for (InkRole role : m_roles)
        s += kLetters[static_cast<int>(role)];
    return s;
}
