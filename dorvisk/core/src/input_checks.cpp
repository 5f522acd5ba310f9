/*
 * Converts full-width characters to their half-width forms by character class and checks user
 * entries against the device's rules. NarrowCharacters is the first step of both CheckFaxNumber
 * and CheckMailAddress, which then test the narrowed text for the placement of dial letters, or of
 * "@" and ".". The name checks only test length, and cut text that is too long. Each check returns
 * FALSE on refused input and may still leave the text narrowed or cut.
 */
#include "dorvisk/input_checks.h"

#include <string>
#include <string_view>

namespace dorvisk {
namespace {

// half[i] and full[i] form one pair, so a character found at index i in full maps to half[i].
struct NarrowClass {
  WORD flag;
  std::u16string_view half;
  std::u16string_view full;
};

// In the order a character is tested. The mail symbols keep U+0027 and
// U+007E as their own "full-width" forms and take U+2018 for "`".
constexpr NarrowClass kClasses[] = {
    {NARROW_EXCLAMATION, u"!", u"！"},
    {NARROW_DIAL_LETTER, u"DFNPSTXdfnpstx", u"ＤＦＮＰＳＴＸｄｆｎｐｓｔｘ"},
    {NARROW_DIGIT, u"1234567890", u"１２３４５６７８９０"},
    {NARROW_ALPHA, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
     u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊ"
     u"ｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"},
    {NARROW_HYPHEN, u"-", u"\uFF0D"},
    {NARROW_SHARP, u"#", u"＃"},
    {NARROW_ASTERISK, u"*", u"＊"},
    {NARROW_SLASH, u"/", u"／"},
    {NARROW_MAIL_SYMBOL, u"@._!$%&'+=?^`~{}|",
     u"\uFF20\uFF0E\uFF3F\uFF01\uFF04\uFF05\uFF06\u0027\uFF0B\uFF1D\uFF1F\uFF3E"
     u"\u2018\u007E\uFF5B\uFF5D\uFF5C"},
};
// Pairs are found by index, so each half and full list must be the same length.
static_assert([] {
  for (const NarrowClass& c : kClasses) {
    if (c.half.size() != c.full.size()) return false;
  }
  return true;
}());

constexpr std::u16string_view kDialLetters = u"DFNPSTXdfnpstx";
// A mail address may not end in any of these characters.
constexpr std::u16string_view kMailEndRefused = u"-@._!$%&'+=?^`~{}|";

bool In(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

std::u16string_view View(const CString& text) { return {text.GetString(), static_cast<std::size_t>(text.GetLength())}; }

// Empty text gives FALSE. Text over the limit is cut to it and still gives FALSE; for example,
// limit 3 turns "abcd" into "abc" and returns FALSE.
BOOL CheckLength(CString& text, int limit) {
  if (text.IsEmpty()) return FALSE;
  if (text.GetLength() > limit) {
    text = text.Left(limit);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// With NARROW_ASCII, characters 0x20 to 0x7F are kept as they are. Otherwise the first enabled
// class, in table order, that holds the character either maps it from full to half or keeps it.
// Example with NARROW_DIGIT: "１2" becomes "12". Any character no class takes gives FALSE and
// leaves text as it was.
BOOL NarrowCharacters(CString& text, WORD flags) {
  std::u16string converted;
  for (char16_t c : View(text)) {
    if ((flags & NARROW_ASCII) && c >= 0x20 && c <= 0x7F) {
      converted.push_back(c);
      continue;
    }
    bool taken = false;
    for (const NarrowClass& cls : kClasses) {
      if (!(flags & cls.flag)) continue;
      if (const std::size_t at = cls.full.find(c); at != std::u16string_view::npos) {
        converted.push_back(cls.half[at]);
        taken = true;
        break;
      }
      if (In(cls.half, c)) {
        converted.push_back(c);
        taken = true;
        break;
      }
    }
    if (!taken) return FALSE;
  }
  text = CString(converted.data(), static_cast<int>(converted.size()));
  return TRUE;
}

BOOL CheckFaxNumber(CString& text) {
  // Narrowing maps one unit to one unit, so the length checked before it stays the same.
  if (text.IsEmpty() || text.GetLength() > kMaxFaxNumberChars) return FALSE;
  if (!NarrowCharacters(text, kFaxNumberClasses)) return FALSE;
  const std::u16string_view number = View(text);
  // Every "/" must be followed by a dial letter, and every dial letter must follow a "/". So
  // "03/P1" passes, while "03P" and "03/" fail.
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char16_t c = number[i];
    if (c == u'/') {
      if (i + 1 == number.size() || !In(kDialLetters, number[i + 1])) return FALSE;
    } else if (In(kDialLetters, c)) {
      if (i == 0 || number[i - 1] != u'/') return FALSE;
    }
  }
  return TRUE;
}

BOOL CheckMailAddress(CString& text) {
  if (text.IsEmpty() || text.GetLength() > kMaxMailAddressChars) return FALSE;
  // Only NARROW_ASCII is given, so any character outside 0x20 to 0x7F refuses the address.
  if (!NarrowCharacters(text, NARROW_ASCII)) return FALSE;
  const std::u16string_view address = View(text);
  bool seen_at = false;
  for (std::size_t i = 0; i < address.size(); ++i) {
    const bool last = i + 1 == address.size();
    if (address[i] == u'@') {
      if (seen_at) return FALSE;
      seen_at = true;
      if (i > 0 && address[i - 1] == u'.') return FALSE;
      if (!last && address[i + 1] == u'.') return FALSE;
    } else if (address[i] == u'.') {
      if (!last && address[i + 1] == u'.') return FALSE;
    }
  }
  // back() is safe here, because the text was not empty and narrowing keeps its length.
  if (!seen_at || In(kMailEndRefused, address.back())) return FALSE;
  return TRUE;
}

BOOL CheckCompanyName(CString& text) { return CheckLength(text, kMaxCompanyChars); }
BOOL CheckPersonName(CString& text) { return CheckLength(text, kMaxPersonNameChars); }

}  // namespace dorvisk
