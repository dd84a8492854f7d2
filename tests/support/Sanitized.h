#pragma once
// Whether this build runs under AddressSanitizer: tests that decode gigabytes of layers skip
// there, as the sanitizer's shadow memory would multiply what they take.

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
