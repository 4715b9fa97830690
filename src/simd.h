// The one SIMD switch. VESK_SSE2 is defined (as 1) where the compiler
// targets SSE2, which every build does (-msse2), and <emmintrin.h> comes
// with it; a build configured with -DVESK_SIMD=OFF (VESK_NO_SIMD) leaves it
// undefined, and then only the plain code is built. Test it as
// `#if defined(VESK_SSE2)`, in kernel headers (*_kernels.h) only.
//
// A fast kernel under this switch always has a plain twin built in every
// configuration, and a test that compares the two on random and edge input.
#pragma once

#if defined(__SSE2__) && !defined(VESK_NO_SIMD)
#include <emmintrin.h>
#define VESK_SSE2 1
#endif
