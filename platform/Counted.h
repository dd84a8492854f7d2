#pragma once
// A count with its noun, singular for one: "1 layer", "2 layers", "0 bytes".
#include <cstdint>
#include <string>
#include <string_view>

// `sPlural` defaults to the singular with an "s".
inline std::string Counted(std::uint64_t n, std::string_view sSingular,
                           std::string_view sPlural = {}) {
    std::string s = std::to_string(n) + " ";
    if (n == 1) return s.append(sSingular);
    return sPlural.empty() ? s.append(sSingular).append("s") : s.append(sPlural);
}
