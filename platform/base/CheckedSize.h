#pragma once
// Size arithmetic for counts that come from files: 64-bit, and overflow is reported, not wrapped.
#include <cstdint>
#include <optional>

inline std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}

inline std::optional<std::uint64_t> CheckedAdd(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
    return r;
}

// The product of all the counts, or nothing when it does not fit in 64 bits.
template <typename... T>
std::optional<std::uint64_t> CheckedProduct(std::uint64_t first, T... rest) {
    std::optional<std::uint64_t> r = first;
    ((r = r ? CheckedMul(*r, static_cast<std::uint64_t>(rest)) : std::nullopt), ...);
    return r;
}
