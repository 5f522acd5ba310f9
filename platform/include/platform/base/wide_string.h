// UTF-16 string helpers for char16_t text.
//
// The system's C-style code keeps text in zero-terminated WCHAR buffers of a
// fixed size (MAX_PATH and the like); our own code uses std::u16string_view.
// Both are served here, on one implementation:
//
//   * Windows names glibc does not have are exported as they are (extern "C"):
//     lstrlenW, lstrcpynW, lstrcmpW, lstrcmpiW, CompareStringW, CharUpperW,
//     CharLowerW, CharUpperBuffW, CharLowerBuffW, and the C runtime's bounded
//     forms wcscpy_s, wcsncpy_s, wcscat_s, wcsncat_s, _wcsicmp, _wcsnicmp,
//     _wcsupr_s, _wcslwr_s.
//   * C runtime names that glibc's <wchar.h> already declares for wchar_t
//     (wcslen, wcscmp, wcsncmp, wcschr, wcsrchr, wcsstr, towupper, towlower)
//     are C++ overloads for char16_t in namespace platform. Ported code calls
//     platform::wcschr(...) or says `using platform::wcschr;`. A char16_t
//     pointer never converts to wchar_t*, so the two families cannot be mixed up.
//   * std::u16string_view helpers for our own code.
//
// Case comes in two strengths; choose by what the text is compared as:
//   A-Z only    the C runtime in its "C" locale (_wcsicmp, _wcsnicmp, _wcsupr_s,
//               _wcslwr_s, towupper, towlower), the profile API, registry and
//               other names of the system: CompareIgnoreAsciiCase, ToUpperAscii.
//   Unicode     simple case folding (CaseFolding.txt status C and S) for
//               comparison, simple upper/lower mappings for conversion, in the
//               BMP and through surrogate pairs: lstrcmpiW,
//               CharUpperW, CharLowerW; CompareIgnoreCase, ToUpper, ToLower.
//
// Order is ordinal: by code point (after folding, where case is ignored), not
// the linguistic order of a user locale; lstrcmpW uses it too. CompareStringW
// alone compares linguistically, in the locale's collation (ICU).
// A null string pointer reads as the empty string wherever Windows does not
// define a failure for it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/types.h"

// The C runtime's result type of its bounded string functions, and its codes.
using errno_t = int;
// Count for wcsncpy_s/wcsncat_s (and _snwprintf_s): copy what fits and report STRUNCATE.
inline constexpr std::size_t _TRUNCATE = static_cast<std::size_t>(-1);
// The C runtime's "output was truncated" result; EINVAL and ERANGE are <cerrno>'s.
inline constexpr errno_t STRUNCATE = 80;
// _wcsicmp's result for a null argument.
inline constexpr int _NLSCMPERROR = 0x7FFFFFFF;

using LCID = DWORD;
inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr DWORD NORM_IGNORECASE = 0x00000001;
inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;

extern "C" {

// Length in code units; 0 for null.
int WINAPI lstrlenW(LPCWSTR lpString);

// Copies at most iMaxLength - 1 code units and always terminates (a surrogate
// pair is never split). Returns lpString1; null when lpString1 or lpString2 is
// null; nothing is written when iMaxLength <= 0.
LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);

// -1, 0 or 1; ordinal, with Unicode case folding for lstrcmpiW.
int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);

// CSTR_LESS_THAN / CSTR_EQUAL / CSTR_GREATER_THAN in the linguistic order of
// the locale (LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT: the machine's
// locale; LOCALE_INVARIANT: the root collation): kana in the order of the
// syllabary, a voiced kana after its plain one. Without flags every
// difference counts; NORM_IGNORECASE ignores letter case only, so full-width
// and half-width forms and hiragana and katakana still differ. 0 on failure
// with ERROR_INVALID_PARAMETER (null string, count below -1, a locale
// identifier that names no locale) or ERROR_INVALID_FLAGS (any flag but
// NORM_IGNORECASE). A count of -1 means zero-terminated.
int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2,
                          int cchCount2);

// Unicode simple upper/lower case. When the pointer's value is below 0x10000 it
// is one character (BMP only), converted and returned the same way; otherwise
// the zero-terminated string is converted in place and returned.
LPWSTR WINAPI CharUpperW(LPWSTR lpsz);
LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
// Converts cchLength code units in place; returns cchLength (0 for null).
DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);

// The C runtime's bounded copies; size is dest's capacity in code units,
// terminator included. Results: 0; EINVAL for a null or zero-sized dest, a null
// source, or (wcscat_s) a dest not terminated within size; ERANGE when the text
// does not fit; STRUNCATE when count is _TRUNCATE and the text was cut to fit.
// On EINVAL and ERANGE a usable dest is left empty; on STRUNCATE it holds the
// part that fits (never half a surrogate pair).
errno_t wcscpy_s(WCHAR* dest, std::size_t size, const WCHAR* src);
errno_t wcsncpy_s(WCHAR* dest, std::size_t size, const WCHAR* src, std::size_t count);
errno_t wcscat_s(WCHAR* dest, std::size_t size, const WCHAR* src);
errno_t wcsncat_s(WCHAR* dest, std::size_t size, const WCHAR* src, std::size_t count);

// A-Z only, as the C runtime compares in the "C" locale; -1, 0 or 1, and
// _NLSCMPERROR for a null argument.
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t count);

// A-Z only, in place. EINVAL (string left empty when it is usable) for null,
// size 0, or no terminator within size.
errno_t _wcsupr_s(WCHAR* str, std::size_t size);
errno_t _wcslwr_s(WCHAR* str, std::size_t size);

}  // extern "C"

namespace platform {

// ---- C runtime forms that would clash with glibc's wchar_t declarations ----

std::size_t wcslen(const char16_t* s);  // 0 for null
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, std::size_t count);
const char16_t* wcschr(const char16_t* s, char16_t c);  // c == 0 finds the terminator
char16_t* wcschr(char16_t* s, char16_t c);
const char16_t* wcsrchr(const char16_t* s, char16_t c);
char16_t* wcsrchr(char16_t* s, char16_t c);
const char16_t* wcsstr(const char16_t* haystack, const char16_t* needle);  // empty needle: haystack
char16_t* wcsstr(char16_t* haystack, const char16_t* needle);
// A-Z only, as in the "C" locale.
char16_t towupper(char16_t c);
char16_t towlower(char16_t c);

// ---- Code points ----

// Unicode simple case folding (status C and S), uppercase and lowercase
// mappings; a code point without a mapping is returned as it is.
char32_t FoldCase(char32_t cp);
char32_t ToUpperCase(char32_t cp);
char32_t ToLowerCase(char32_t cp);

constexpr char16_t ToUpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }
constexpr char16_t ToLowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c; }

// ---- Views ----

// Ordinal comparisons: -1, 0 or 1, by code point. The IgnoreAsciiCase form folds
// A-Z only (names of the system); the IgnoreCase form applies Unicode simple case
// folding (user text). A lone surrogate compares as its own value.
int CompareOrdinal(std::u16string_view a, std::u16string_view b);
int CompareIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
int CompareIgnoreCase(std::u16string_view a, std::u16string_view b);
inline bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) { return CompareIgnoreCase(a, b) == 0; }
inline bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  return CompareIgnoreAsciiCase(a, b) == 0;
}

// Case conversion: Unicode simple mappings (surrogate pairs included), or A-Z only.
std::u16string ToUpper(std::u16string_view text);
std::u16string ToLower(std::u16string_view text);
std::u16string ToUpperAscii(std::u16string_view text);
std::u16string ToLowerAscii(std::u16string_view text);

// The length of the longest prefix of `text` of at most max_units code units
// that ends after a complete character: never between the units of a pair, and
// never after a high surrogate whose low half is not in `text`.
std::size_t FitWidePrefix(std::u16string_view text, std::size_t max_units);

// Bounded copies into a fixed buffer whose capacity (terminator included) is
// dest.size(). The text is cut so that the terminator fits, after a complete
// character (FitWidePrefix); an empty dest receives nothing. `length` is the length of the
// string in dest afterwards.
struct CopyResult {
  std::size_t length = 0;
  bool truncated = false;
};
CopyResult CopyTruncated(std::span<WCHAR> dest, std::u16string_view src);
// Appends to the zero-terminated string in dest. A dest without a terminator
// within its size has its text cut to fit the terminator, and is reported truncated.
CopyResult AppendTruncated(std::span<WCHAR> dest, std::u16string_view src);

}  // namespace platform
