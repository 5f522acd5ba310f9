// Character types and the next-character step, as the send dialog's width
// check uses them.
//
// GetStringTypeExW with CT_CTYPE3 answers, for each UTF-16 unit of the
// source, the C3_ bits of the character it belongs to (both units of a
// surrogate pair get the pair's bits):
//   C3_HIRAGANA    U+3041-309F
//   C3_KATAKANA    U+30A0-30FF, U+31F0-31FF, U+FF66-FF9F
//   C3_IDEOGRAPH   the CJK ideographs (U+3005-3007, U+3400-4DBF,
//                  U+4E00-9FFF, U+F900-FAFF, U+20000-3FFFD)
//   C3_FULLWIDTH   the characters of East Asian width Wide or Fullwidth
//                  (kana, CJK punctuation and ideographs, Hangul, U+FF01-FF60,
//                  U+FFE0-FFE6 ...)
//   C3_HALFWIDTH   printable ASCII and the halfwidth forms U+FF61-FFDC,
//                  U+FFE8-FFEE
//   C3_NONSPACING  combining marks
// Other character types (CT_CTYPE1, CT_CTYPE2) and the other C3_ bits are
// not answered: ERROR_INVALID_FLAGS. The locale is accepted and plays no
// part: the types are Unicode's.
#pragma once

#include "platform/base/types.h"
#include "platform/base/wide_string.h"

inline constexpr DWORD CT_CTYPE1 = 0x0001;
inline constexpr DWORD CT_CTYPE2 = 0x0002;
inline constexpr DWORD CT_CTYPE3 = 0x0004;

inline constexpr WORD C3_NONSPACING = 0x0001;
inline constexpr WORD C3_KATAKANA = 0x0010;
inline constexpr WORD C3_HIRAGANA = 0x0020;
inline constexpr WORD C3_HALFWIDTH = 0x0040;
inline constexpr WORD C3_FULLWIDTH = 0x0080;
inline constexpr WORD C3_IDEOGRAPH = 0x0100;

extern "C" {

// Fills lpCharType[0 .. cchSrc-1] (cchSrc -1: up to the terminator, which is
// typed too). FALSE with ERROR_INVALID_PARAMETER for null buffers or a
// cchSrc of 0 or below -1, ERROR_INVALID_FLAGS for another type than
// CT_CTYPE3.
BOOL WINAPI GetStringTypeExW(LCID Locale, DWORD dwInfoType, LPCWSTR lpSrcStr, int cchSrc, WORD* lpCharType);

// The character after lpsz: past a surrogate pair whole and past the
// combining marks that follow, so that a combining sequence is one step; at
// the terminator, lpsz itself.
LPWSTR WINAPI CharNextW(LPCWSTR lpsz);

}  // extern "C"
