#include <gtest/gtest.h>

// The exact tests compare the block loop with plain code bit for bit, which holds only while the
// build forbids fusing a * b + c into one multiply-add (one rounding instead of two). This
// function is compiled as if the processor had FMA and, with GCC, optimised even in Debug, so a
// compiler allowed to contract will contract it.

namespace
{
#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
__attribute__ ((target ("fma"), noinline))
#else
__attribute__ ((target ("fma"), optimize ("O2"), noinline))
#endif
float multiplyAdd (float a, float b, float c)
{
    return a * b + c;
}

TEST (BuildFlags, FloatingPointContractionIsOff)
{
    if (! __builtin_cpu_supports ("fma"))
        GTEST_SKIP() << "this processor has no FMA, so nothing could be fused";

    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: rounded to a float the last term goes, and adding
    // -(1 + 2^-11) gives 0; fused, the product is never rounded and 2^-24 is left.
    volatile float a = 1.0f + 0x1p-12f, c = -(1.0f + 0x1p-11f);
    EXPECT_EQ (multiplyAdd (a, a, c), 0.0f) << "a * b + c was fused: the build lost -ffp-contract=off";
}
#endif
} // namespace
