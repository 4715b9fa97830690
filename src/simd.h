// The one SIMD switch. VESK_SSE2 is defined (as 1) where the compiler
// targets SSE2, which every build does (-msse2), and <emmintrin.h> comes
// with it; elsewhere it is left undefined and only the plain code is built.
// Test it as `#if defined(VESK_SSE2)`.
//
// A fast kernel under this switch always has a plain twin built in every
// configuration, and a test that compares the two on random and edge input.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#define VESK_SSE2 1
#endif
