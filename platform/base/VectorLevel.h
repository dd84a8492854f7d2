#pragma once
// The widest vector instructions the kernels may use, decided in this one place: what the
// processor offers, read once, lowered (never raised) by the environment variable TINTARIUM_CPU
// (baseline, avx2 or avx512), or by a ScopedVectorLevel in tests and benchmarks. Every kernel
// with vector variants takes the one Chosen() gives, so that each variant can be run on purpose.
#include <string>

enum class VectorLevel { kBaseline, kAvx2, kAvx512 };

// "baseline", "avx2" or "avx512".
const char* VectorLevelName(VectorLevel level);

// What TINTARIUM_CPU asks of a processor that offers `processor`: the level to run, whether the
// variable lowered it, and the line to print on standard error (empty when there is none).
// pszValue is the variable's value, null when it is not set; an empty value counts as not set.
struct VectorLevelChoice {
    VectorLevel level = VectorLevel::kBaseline;
    bool bLowered = false;
    std::string sWarning;
};
VectorLevelChoice ChooseVectorLevel(VectorLevel processor, const char* pszValue);

// The line --version prints: "vector level: avx2 (processor: avx512, lowered by TINTARIUM_CPU)".
std::string VectorLevelLine(VectorLevel processor, const VectorLevelChoice& choice);

// What the processor offers, read once: AVX2 with popcnt, and AVX-512 with every extension the
// kernels use (F, BW, DQ, VL and VPOPCNTDQ); a processor lacking any of them runs the level below.
VectorLevel ProcessorVectorLevel();

// The level the kernels run at: a ScopedVectorLevel's where one is in force, else the
// processor's as TINTARIUM_CPU lowers it (read once; its warning is printed then).
VectorLevel ActiveVectorLevel();

// The report line of this process, from the processor and TINTARIUM_CPU.
std::string VectorLevelReport();

// The highest of the variants given at or below the active level: a chain that ends in the plain
// one, a missing (null) variant standing for the one below it.
template <class F> F Chosen(F plain, F avx2 = nullptr, F avx512 = nullptr) {
    const VectorLevel level = ActiveVectorLevel();
    if (avx512 && level >= VectorLevel::kAvx512) return avx512;
    if (avx2 && level >= VectorLevel::kAvx2) return avx2;
    return plain;
}

// The instruction sets each level's variants are compiled for. No fused multiply-add: the pixel
// arithmetic must be exact, as the build's -ffp-contract=off also demands.
#if defined(__x86_64__) && defined(__GNUC__)
#define TINTARIUM_X86_VECTORS 1
#define TINTARIUM_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
#define TINTARIUM_TARGET_AVX512                                                                    \
    __attribute__((target("avx2,popcnt,avx512f,avx512bw,avx512dq,avx512vl,avx512vpopcntdq")))
#else
#define TINTARIUM_TARGET_AVX2
#define TINTARIUM_TARGET_AVX512
#endif

// A loop body inlined into each variant that calls it, so that each is compiled for its level.
#define TINTARIUM_INLINE_LOOP inline __attribute__((always_inline))
