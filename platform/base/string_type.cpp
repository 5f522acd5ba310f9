// GetStringTypeExW's CT_CTYPE3 and CharNextW (string_type.h).
#include "platform/base/string_type.h"

#include <iterator>

#include "platform/base/last_error.h"

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// East Asian width Wide and Fullwidth (Unicode's EastAsianWidth.txt, its
// blocks gathered).
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x2E80, 0x303E}, {0x3041, 0x33FF},
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};
constexpr Range kIdeographs[] = {{0x3005, 0x3007}, {0x3021, 0x3029}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                                 {0xF900, 0xFAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
constexpr Range kKatakana[] = {{0x30A0, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFF9F}};
constexpr Range kHalfwidth[] = {{0x0020, 0x007E}, {0xFF61, 0xFFDC}, {0xFFE8, 0xFFEE}};
constexpr Range kCombining[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
                                {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE20, 0xFE2F}};

template <std::size_t N>
bool In(const Range (&ranges)[N], char32_t c) {
  for (const Range& r : ranges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

WORD TypeOf(char32_t c) {
  WORD type = 0;
  if (In(kCombining, c)) type |= C3_NONSPACING;
  if (c >= 0x3041 && c <= 0x309F) type |= C3_HIRAGANA;
  if (In(kKatakana, c)) type |= C3_KATAKANA;
  if (In(kIdeographs, c)) type |= C3_IDEOGRAPH;
  if (In(kWide, c)) type |= C3_FULLWIDTH;
  if (In(kHalfwidth, c)) type |= C3_HALFWIDTH;
  return type;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

extern "C" BOOL WINAPI GetStringTypeExW(LCID, DWORD dwInfoType, LPCWSTR lpSrcStr, int cchSrc, WORD* lpCharType) {
  if (lpSrcStr == nullptr || lpCharType == nullptr || cchSrc == 0 || cchSrc < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwInfoType != CT_CTYPE3) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  std::size_t length = 0;
  if (cchSrc == -1) {
    while (lpSrcStr[length] != u'\0') ++length;
    ++length;  // the terminator is typed too
  } else {
    length = static_cast<std::size_t>(cchSrc);
  }
  for (std::size_t i = 0; i < length;) {
    if (IsHigh(lpSrcStr[i]) && i + 1 < length && IsLow(lpSrcStr[i + 1])) {
      const char32_t c = 0x10000 + ((static_cast<char32_t>(lpSrcStr[i]) - 0xD800) << 10) +
                         (static_cast<char32_t>(lpSrcStr[i + 1]) - 0xDC00);
      lpCharType[i] = lpCharType[i + 1] = TypeOf(c);
      i += 2;
    } else {
      lpCharType[i] = TypeOf(lpSrcStr[i]);
      ++i;
    }
  }
  return TRUE;
}

extern "C" LPWSTR WINAPI CharNextW(LPCWSTR lpsz) {
  if (lpsz == nullptr || *lpsz == u'\0') return const_cast<LPWSTR>(lpsz);
  const char16_t* next = lpsz + ((IsHigh(lpsz[0]) && IsLow(lpsz[1])) ? 2 : 1);
  while (*next != u'\0' && In(kCombining, *next)) ++next;
  return const_cast<LPWSTR>(next);
}
