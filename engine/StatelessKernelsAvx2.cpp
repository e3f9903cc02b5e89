// Compiled with -mavx2 (and no FMA), and called only where the processor has AVX2. xsimd builds its
// AVX2 kernels only where __AVX2__ is defined, which a target attribute does not do.
//
// Every template this file instantiates must be its own: an inline function compiled here and also
// in an SSE2 file could be kept by the linker in its AVX2 form for both. Renaming xsimd's namespace
// for this file keeps even xsimd's helpers that do not depend on the instruction set apart.
#define xsimd xsimd_avx2
#include "engine/StatelessKernelsImpl.h"
#undef xsimd

#ifndef __AVX2__
    #error "This file must be compiled with -mavx2"
#endif
#ifdef __FMA__
    #error "Fused multiply-add would round differently from the SSE2 path"
#endif

namespace stateless
{
const KernelTable avx2Kernels = tableFor<xsimd_avx2::avx2>();
} // namespace stateless
