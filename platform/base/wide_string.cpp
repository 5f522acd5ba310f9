#include "platform/base/wide_string.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "linguistic_compare.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"

namespace platform {
namespace {

using Traits = std::char_traits<char16_t>;

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at `i`, advancing past it. A lone surrogate stands for itself,
// so comparisons and conversions never lose a unit of malformed text.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  char32_t unit = text[i++];
  if (IsHighSurrogate(unit) && i < text.size() && IsLowSurrogate(text[i])) {
    return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return unit;
}

// Length of a zero-terminated string, reading at most `max` units: a buffer of
// fixed size need not hold a terminator.
std::size_t BoundedLength(const char16_t* s, std::size_t max) {
  std::size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

std::u16string_view ViewOrEmpty(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

template <class Fold>
int CompareFolded(std::u16string_view a, std::u16string_view b, Fold fold) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = fold(NextCodePoint(a, i));
    char32_t y = fold(NextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

char32_t Identity(char32_t cp) { return cp; }
// Folding A-Z to a-z (not the other way) keeps '_' and the other ASCII symbols
// between 'Z' and 'a' ordered as the C runtime orders them.
char32_t FoldAscii(char32_t cp) { return cp >= U'A' && cp <= U'Z' ? cp + 0x20 : cp; }
char32_t UpperAscii(char32_t cp) { return cp >= U'a' && cp <= U'z' ? cp - 0x20 : cp; }
char32_t LowerAscii(char32_t cp) { return FoldAscii(cp); }

// Maps every code point of `text` in place. The mappings keep each code point
// inside or outside the BMP, so a pair stays a pair; a result that would not
// (none exists in the tables) leaves the code point as it is.
template <class Map>
void MapInPlace(std::span<char16_t> text, Map map) {
  std::u16string_view view(text.data(), text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t cp = NextCodePoint(view, i);
    char32_t mapped = map(cp);
    if (mapped == cp) continue;
    if (i - start == 1 && mapped <= 0xFFFF) {
      text[start] = static_cast<char16_t>(mapped);
    } else if (i - start == 2 && mapped > 0xFFFF) {
      text[start] = static_cast<char16_t>(0xD800 + ((mapped - 0x10000) >> 10));
      text[start + 1] = static_cast<char16_t>(0xDC00 + ((mapped - 0x10000) & 0x3FF));
    }
  }
}

template <class Map>
std::u16string MapCopy(std::u16string_view text, Map map) {
  std::u16string out(text);
  MapInPlace(std::span<char16_t>(out.data(), out.size()), map);
  return out;
}

// CharUpperW/CharLowerW: a pointer value below 0x10000 carries one character.
template <class Map>
LPWSTR MapCharOrString(LPWSTR lpsz, Map map) {
  auto value = reinterpret_cast<std::uintptr_t>(lpsz);
  if ((value >> 16) == 0) {
    char32_t mapped = map(static_cast<char32_t>(value));
    if (mapped > 0xFFFF || IsHighSurrogate(value) || IsLowSurrogate(value)) mapped = static_cast<char32_t>(value);
    return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(mapped));
  }
  MapInPlace(std::span<char16_t>(lpsz, WideLength(lpsz)), map);
  return lpsz;
}

template <class Map>
DWORD MapBuffer(LPWSTR lpsz, DWORD cch, Map map) {
  if (!lpsz) return 0;
  MapInPlace(std::span<char16_t>(lpsz, cch), map);
  return cch;
}

// _wcsupr_s/_wcslwr_s: the string must end within its buffer.
template <class Map>
errno_t MapTerminated(WCHAR* str, std::size_t size, Map map) {
  if (!str || size == 0) return EINVAL;
  std::size_t length = BoundedLength(str, size);
  if (length == size) {
    str[0] = 0;
    return EINVAL;
  }
  MapInPlace(std::span<char16_t>(str, length), map);
  return 0;
}

// The C runtime's copy rule shared by wcscpy_s, wcsncpy_s, wcscat_s and
// wcsncat_s: `src` goes to dest + offset (offset < size). Without truncation a
// text that does not fit empties dest and fails with ERANGE.
errno_t CopyAt(WCHAR* dest, std::size_t size, std::size_t offset, std::u16string_view src, bool truncate) {
  std::span<WCHAR> room(dest + offset, size - offset);
  if (truncate) return CopyTruncated(room, src).truncated ? STRUNCATE : 0;
  if (src.size() >= room.size()) {
    dest[0] = 0;
    return ERANGE;
  }
  Traits::move(room.data(), src.data(), src.size());
  room[src.size()] = 0;
  return 0;
}

// The source of a bounded copy: at most `count` units, and never more than one
// unit past what the room can hold (enough to tell "fits" from "does not fit",
// and to see whether a cut would split a surrogate pair).
std::u16string_view BoundedSource(const WCHAR* src, std::size_t count, std::size_t room) {
  std::size_t limit = room < count ? room + 1 : count;
  return {src, BoundedLength(src, limit)};
}

}  // namespace

// ---- Code points and views ----

int CompareOrdinal(std::u16string_view a, std::u16string_view b) { return CompareFolded(a, b, Identity); }
int CompareIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) { return CompareFolded(a, b, FoldAscii); }
int CompareIgnoreCase(std::u16string_view a, std::u16string_view b) { return CompareFolded(a, b, FoldCase); }

std::u16string ToUpper(std::u16string_view text) { return MapCopy(text, ToUpperCase); }
std::u16string ToLower(std::u16string_view text) { return MapCopy(text, ToLowerCase); }
std::u16string ToUpperAscii(std::u16string_view text) { return MapCopy(text, UpperAscii); }
std::u16string ToLowerAscii(std::u16string_view text) { return MapCopy(text, LowerAscii); }

std::size_t FitWidePrefix(std::u16string_view text, std::size_t max_units) {
  std::size_t cut = std::min(text.size(), max_units);
  // A high surrogate before the cut is complete only with its low half after it, inside the prefix.
  if (cut > 0 && IsHighSurrogate(text[cut - 1])) {
    bool pair_split = cut < text.size() && IsLowSurrogate(text[cut]);
    if (pair_split || cut == text.size()) --cut;
  }
  return cut;
}

CopyResult CopyTruncated(std::span<WCHAR> dest, std::u16string_view src) {
  if (dest.empty()) return {0, !src.empty()};
  std::size_t n = FitWidePrefix(src, dest.size() - 1);
  Traits::move(dest.data(), src.data(), n);
  dest[n] = 0;
  return {n, n < src.size()};
}

CopyResult AppendTruncated(std::span<WCHAR> dest, std::u16string_view src) {
  if (dest.empty()) return {0, !src.empty()};
  std::size_t existing = BoundedLength(dest.data(), dest.size());
  if (existing == dest.size()) {
    std::size_t n = FitWidePrefix(std::u16string_view(dest.data(), dest.size()), dest.size() - 1);
    dest[n] = 0;
    return {n, true};
  }
  CopyResult tail = CopyTruncated(dest.subspan(existing), src);
  return {existing + tail.length, tail.truncated};
}

// ---- C runtime names that glibc declares for wchar_t ----

std::size_t wcslen(const char16_t* s) { return WideLength(s); }
int wcscmp(const char16_t* a, const char16_t* b) { return CompareOrdinal(ViewOrEmpty(a), ViewOrEmpty(b)); }
int wcsncmp(const char16_t* a, const char16_t* b, std::size_t count) {
  std::u16string_view x = a ? std::u16string_view(a, BoundedLength(a, count)) : std::u16string_view();
  std::u16string_view y = b ? std::u16string_view(b, BoundedLength(b, count)) : std::u16string_view();
  return CompareOrdinal(x, y);
}

const char16_t* wcschr(const char16_t* s, char16_t c) {
  if (!s) return nullptr;
  for (;; ++s) {
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}
char16_t* wcschr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c)); }

const char16_t* wcsrchr(const char16_t* s, char16_t c) {
  if (!s) return nullptr;
  std::u16string_view view(s, WideLength(s) + 1);  // the terminator can be searched for
  std::size_t at = view.rfind(c);
  return at == std::u16string_view::npos ? nullptr : s + at;
}
char16_t* wcsrchr(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c));
}

const char16_t* wcsstr(const char16_t* haystack, const char16_t* needle) {
  if (!haystack) return nullptr;
  std::size_t at = std::u16string_view(haystack).find(ViewOrEmpty(needle));
  return at == std::u16string_view::npos ? nullptr : haystack + at;
}
char16_t* wcsstr(char16_t* haystack, const char16_t* needle) {
  return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(haystack), needle));
}

char16_t towupper(char16_t c) { return ToUpperAscii(c); }
char16_t towlower(char16_t c) { return ToLowerAscii(c); }

}  // namespace platform

using platform::BoundedSource;
using platform::CopyAt;
using platform::ViewOrEmpty;

// ---- Windows string functions ----

extern "C" int WINAPI lstrlenW(LPCWSTR lpString) { return static_cast<int>(platform::WideLength(lpString)); }

extern "C" LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2) return nullptr;
  if (iMaxLength <= 0) return lpString1;
  auto room = static_cast<std::size_t>(iMaxLength);
  platform::CopyTruncated(std::span<WCHAR>(lpString1, room), BoundedSource(lpString2, _TRUNCATE, room - 1));
  return lpString1;
}

extern "C" int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return platform::CompareOrdinal(ViewOrEmpty(lpString1), ViewOrEmpty(lpString2));
}

extern "C" int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return platform::CompareIgnoreCase(ViewOrEmpty(lpString1), ViewOrEmpty(lpString2));
}

extern "C" int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2,
                                     int cchCount2) {
  if (!lpString1 || !lpString2 || cchCount1 < -1 || cchCount2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((dwCmpFlags & ~NORM_IGNORECASE) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  auto view = [](LPCWSTR s, int count) {
    return count < 0 ? std::u16string_view(s) : std::u16string_view(s, static_cast<std::size_t>(count));
  };
  std::u16string_view a = view(lpString1, cchCount1);
  std::u16string_view b = view(lpString2, cchCount2);
  std::optional<int> order = platform::internal::CompareLinguistic(Locale, (dwCmpFlags & NORM_IGNORECASE) != 0, a, b);
  if (!order) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CSTR_EQUAL + *order;
}

extern "C" LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return platform::MapCharOrString(lpsz, platform::ToUpperCase); }
extern "C" LPWSTR WINAPI CharLowerW(LPWSTR lpsz) { return platform::MapCharOrString(lpsz, platform::ToLowerCase); }
extern "C" DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
  return platform::MapBuffer(lpsz, cchLength, platform::ToUpperCase);
}
extern "C" DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
  return platform::MapBuffer(lpsz, cchLength, platform::ToLowerCase);
}

// ---- The C runtime's bounded forms ----

extern "C" errno_t wcscpy_s(WCHAR* dest, std::size_t size, const WCHAR* src) {
  return wcsncpy_s(dest, size, src, static_cast<std::size_t>(-2));  // "all of it", but not _TRUNCATE
}

extern "C" errno_t wcsncpy_s(WCHAR* dest, std::size_t size, const WCHAR* src, std::size_t count) {
  if (!dest || size == 0) return EINVAL;
  if (!src) {
    dest[0] = 0;
    return count == 0 ? 0 : EINVAL;
  }
  return CopyAt(dest, size, 0, BoundedSource(src, count, size - 1), count == _TRUNCATE);
}

extern "C" errno_t wcscat_s(WCHAR* dest, std::size_t size, const WCHAR* src) {
  return wcsncat_s(dest, size, src, static_cast<std::size_t>(-2));
}

extern "C" errno_t wcsncat_s(WCHAR* dest, std::size_t size, const WCHAR* src, std::size_t count) {
  if (!dest || size == 0) return EINVAL;
  std::size_t existing = platform::BoundedLength(dest, size);
  if (existing == size || !src) {
    dest[0] = 0;
    return EINVAL;
  }
  return CopyAt(dest, size, existing, BoundedSource(src, count, size - existing - 1), count == _TRUNCATE);
}

extern "C" int _wcsicmp(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return _NLSCMPERROR;
  return platform::CompareIgnoreAsciiCase(a, b);
}

extern "C" int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t count) {
  if (count == 0) return 0;
  if (!a || !b) return _NLSCMPERROR;
  return platform::CompareIgnoreAsciiCase({a, platform::BoundedLength(a, count)},
                                          {b, platform::BoundedLength(b, count)});
}

extern "C" errno_t _wcsupr_s(WCHAR* str, std::size_t size) {
  return platform::MapTerminated(str, size, platform::UpperAscii);
}
extern "C" errno_t _wcslwr_s(WCHAR* str, std::size_t size) {
  return platform::MapTerminated(str, size, platform::LowerAscii);
}
