// Code pages: ANSI text to UTF-16 and back.
//
// Supported code pages: 932 (Shift_JIS as Windows extends it), 1252 (Western),
// 20127 (US-ASCII) and 65001 (UTF-8). CP_ACP is the machine's ANSI code page,
// AnsiCodePage in machine.ini (default 932), read afresh on every call; CP_OEMCP
// is the same code page. The single- and double-byte code pages convert through
// iconv, UTF-8 through platform/unicode.h.
//
// Conversion toward the code page never maps "best fit": a character the code
// page does not hold becomes the default character ('?'), exactly as with
// WC_NO_BEST_FIT_CHARS. Windows' best-fit tables would turn, for example, U+00A5
// YEN SIGN into 0x5C, a backslash, and a name that was checked in UTF-16 could
// then reach a path as a different one; the strict mapping is the safe form.
//
// Undecodable input toward UTF-16 becomes the code page's Unicode default
// character: U+FFFD for UTF-8, U+30FB KATAKANA MIDDLE DOT for 932, '?' for the
// single-byte code pages (which, like Windows, pass 1252's five unassigned bytes
// through as U+0081, U+008D, U+008F, U+0090, U+009D).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

using LPCCH = const char*;
using LPCWCH = const WCHAR*;

extern "C" {

// The machine's ANSI code page. A value in machine.ini that names no supported
// code page reads as the default, 932, so that CP_ACP always converts.
UINT WINAPI GetACP();

// Windows' conventions, for both directions:
//   * a count of -1 means zero-terminated input; the terminator is converted,
//     counted and written like any other character;
//   * an output size of 0 returns the size the output needs, writing nothing;
//   * too small an output buffer fails with ERROR_INSUFFICIENT_BUFFER;
//   * a null or empty input, a count below -1, a negative output size, a null
//     output with a non-zero size, or an unknown code page fails with
//     ERROR_INVALID_PARAMETER; flags the code page does not take fail with
//     ERROR_INVALID_FLAGS;
//   * the result is the number of characters (bytes toward the code page)
//     written or needed, 0 on failure.
//
// Flags: MB_PRECOMPOSED (not with CP_UTF8) and MB_ERR_INVALID_CHARS, which turns
// undecodable input into a failure with ERROR_NO_UNICODE_TRANSLATION.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);

// Flags: WC_NO_BEST_FIT_CHARS (what every conversion does anyway) except with
// CP_UTF8, and WC_ERR_INVALID_CHARS with CP_UTF8 only (a lone surrogate then fails
// with ERROR_NO_UNICODE_TRANSLATION instead of becoming U+FFFD). lpDefaultChar
// replaces the code page's '?' (one character; two bytes when it starts with a
// lead byte); *lpUsedDefaultChar tells whether it was needed. With CP_UTF8 both
// must be null, or the call fails with ERROR_INVALID_PARAMETER.
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar);

}  // extern "C"

namespace platform {

// The C++ forms of the two calls above, on the same conversion: nullopt (with
// the last error set as above) for an unknown code page, flags it does not take,
// or undecodable input under MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS. Empty
// input converts to empty output. *used_default, when given, tells whether a
// default character was needed (never for CP_UTF8).
std::optional<std::u16string> AnsiToWide(std::string_view text, UINT code_page = CP_ACP, DWORD flags = 0);
std::optional<std::string> WideToAnsi(std::u16string_view text, UINT code_page = CP_ACP, DWORD flags = 0,
                                      bool* used_default = nullptr);

// The length of the longest prefix of `text` of at most max_bytes bytes that
// ends after a complete character of the code page, for cutting ANSI text to a
// buffer. A lead byte (or UTF-8 sequence) whose rest is not in `text` is not
// complete: left before a terminator, a lone lead byte would make code that
// walks double-byte text step over the terminator.
std::size_t FitAnsiPrefix(std::string_view text, std::size_t max_bytes, UINT code_page = CP_ACP);

}  // namespace platform
