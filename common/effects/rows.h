// Row loops written so that the compiler vectorises them; on x86-64 they
// also get an AVX2 build, picked when the program loads.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define MIROVEX_ROWS __attribute__((target_clones("avx2", "default")))
#else
#define MIROVEX_ROWS
#endif
