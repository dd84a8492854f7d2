#pragma once
// The plain and the AVX2 build of one loop, and the entry point that runs the one the vector level
// chooses. The loop is a function marked TINTARIUM_INLINE_LOOP: inlined into the AVX2 entry point,
// GCC vectorises it for that entry point's instruction set, and into the plain one for the
// baseline.
#include "platform/base/VectorLevel.h"

template <auto Loop> struct VectorVariants;

template <class R, class... A, R (*Loop)(A...)> struct VectorVariants<Loop> {
    static R Plain(A... args) { return Loop(args...); }
    TINTARIUM_TARGET_AVX2 static R Avx2(A... args) { return Loop(args...); }
    static R Run(A... args) { return Chosen<R (*)(A...)>(&Plain, &Avx2)(args...); }
};
