#pragma once

// What GCC and clang on one side and MSVC on the other spell each in their
// own words: attributes of a function, which no function can stand for. The
// one place in the code that tells the compilers apart; clang-cl takes the
// GNU spellings. MSVC has not built the code yet: its spellings are those of
// its documentation.

#if defined(_MSC_VER) && !defined(__clang__)

// MSVC: its own attribute, which unlike __forceinline can be written after a
// lambda's parameter list; whether MSVC then applies it to the call operator
// is for its first build to show.
#define KADREL_FORCE_INLINE [[msvc::forceinline]]
#define KADREL_NEVER_INLINE __declspec(noinline)
// MSVC checks printf's formats with /analyze only, through SAL annotations
// of the parameter, not of the function.
#define KADREL_PRINTF_FORMAT(formatIndex, firstArgumentIndex)

#else

#include <cstdio> // __MINGW_PRINTF_FORMAT, the C runtime's printf format

// KADREL_FORCE_INLINE: the function it stands before, or the call operator
// of the lambda whose parameter list it follows, is inlined wherever it is
// called, whatever the optimiser would judge. The GNU spelling, since
// [[gnu::always_inline]] after a lambda's parameters would apply to the
// operator's type, not the operator.
#define KADREL_FORCE_INLINE __attribute__((always_inline))
// KADREL_NEVER_INLINE: the function stays a frame of its own.
#define KADREL_NEVER_INLINE __attribute__((noinline))
// KADREL_PRINTF_FORMAT(f, a): argument f is a printf format for the
// arguments from a on, checked as the C runtime's printf reads it.
#define KADREL_PRINTF_FORMAT(formatIndex, firstArgumentIndex)                                      \
    __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArgumentIndex)))

#endif
