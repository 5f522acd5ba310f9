#include "platform/base/wide_string.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/base/last_error.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

struct CodePointCase {
  const char* name;
  char32_t cp;
  char32_t folded;
  char32_t upper;
  char32_t lower;
};

constexpr CodePointCase kCodePointCases[] = {
    {"ASCII capital", U'A', U'a', U'A', U'a'},
    {"ASCII small", U'z', U'z', U'Z', U'z'},
    {"digit", U'7', U'7', U'7', U'7'},
    {"Latin-1 E acute", 0x00C9, 0x00E9, 0x00C9, 0x00E9},
    {"y diaeresis leaves Latin-1 upward", 0x00FF, 0x00FF, 0x0178, 0x00FF},
    {"sharp s has no simple upper case", 0x00DF, 0x00DF, 0x00DF, 0x00DF},
    {"capital sharp s folds by status S", 0x1E9E, 0x00DF, 0x1E9E, 0x00DF},
    {"dotted capital I: no C/S folding", 0x0130, 0x0130, 0x0130, 0x0069},
    {"final sigma folds to sigma", 0x03C2, 0x03C3, 0x03A3, 0x03C2},
    {"Kelvin sign", 0x212A, U'k', 0x212A, U'k'},
    {"titlecase dz", 0x01C5, 0x01C6, 0x01C4, 0x01C6},
    {"Cyrillic", 0x0416, 0x0436, 0x0416, 0x0436},
    {"fullwidth A", 0xFF21, 0xFF41, 0xFF21, 0xFF41},
    {"kanji has no case", 0x65E5, 0x65E5, 0x65E5, 0x65E5},
    {"Deseret (surrogate pairs)", 0x10400, 0x10428, 0x10400, 0x10428},
    {"Deseret small", 0x10428, 0x10428, 0x10400, 0x10428},
    {"Adlam", 0x1E900, 0x1E922, 0x1E900, 0x1E922},
};

TEST(WideString, MapsCodePointsByUnicodeSimpleCase) {
  for (const auto& c : kCodePointCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FoldCase(c.cp), c.folded);
    EXPECT_EQ(ToUpperCase(c.cp), c.upper);
    EXPECT_EQ(ToLowerCase(c.cp), c.lower);
  }
}

// glibc's C.UTF-8 locale carries its own copy of the Unicode case mappings: every
// mapping in our table must be the one glibc has. (A newer glibc may know code
// points our table does not; those are left to regenerating the table.)
TEST(WideString, CaseTablesAgreeWithGlibc) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale";
  int mismatches = 0;
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    auto wc = static_cast<wint_t>(cp);
    if (ToUpperCase(cp) != cp && static_cast<char32_t>(towupper_l(wc, utf8)) != ToUpperCase(cp)) {
      ADD_FAILURE() << "upper U+" << std::hex << static_cast<unsigned>(cp);
      ++mismatches;
    }
    if (ToLowerCase(cp) != cp && static_cast<char32_t>(towlower_l(wc, utf8)) != ToLowerCase(cp)) {
      ADD_FAILURE() << "lower U+" << std::hex << static_cast<unsigned>(cp);
      ++mismatches;
    }
    if (mismatches > 20) break;
  }
  freelocale(utf8);
}

struct CompareCase {
  const char* name;
  std::u16string a;
  std::u16string b;
  int ordinal;
  int ignore_ascii;
  int ignore_case;
};

const CompareCase kCompareCases[] = {
    {"equal", u"abc", u"abc", 0, 0, 0},
    {"ASCII case", u"ABC", u"abc", -1, 0, 0},
    {"prefix sorts first", u"ab", u"abc", -1, -1, -1},
    {"Latin-1 case only with Unicode folding", u"\u00C9COLE", u"\u00E9cole", -1, -1, 0},
    {"final sigma", u"\u03A3\u03BF\u03C2", u"\u03C3\u03BF\u03C3", -1, -1, 0},
    {"sharp s is not ss", u"stra\u00DFe", u"STRASSE", 1, 1, 1},
    {"ASCII folds to lower case: '_' before letters", u"_", u"A", 1, -1, -1},
    {"fullwidth letters", u"\uFF21\uFF22", u"\uFF41\uFF42", -1, -1, 0},
    {"supplementary case pair", u"\U00010400", u"\U00010428", -1, -1, 0},
    {"code point order, not code unit order", u"\uFF21", u"\U00010400", -1, -1, -1},
    {"kanji", u"\u65E5\u672C", u"\u65E5\u672C\u8A9E", -1, -1, -1},
};

TEST(WideString, ComparesInThreeStrengths) {
  for (const auto& c : kCompareCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompareOrdinal(c.a, c.b), c.ordinal);
    EXPECT_EQ(CompareOrdinal(c.b, c.a), -c.ordinal);
    EXPECT_EQ(CompareIgnoreAsciiCase(c.a, c.b), c.ignore_ascii);
    EXPECT_EQ(CompareIgnoreCase(c.a, c.b), c.ignore_case);
    // The Windows names use the same strengths.
    EXPECT_EQ(lstrcmpW(c.a.c_str(), c.b.c_str()), c.ordinal);
    EXPECT_EQ(lstrcmpiW(c.a.c_str(), c.b.c_str()), c.ignore_case);
    EXPECT_EQ(_wcsicmp(c.a.c_str(), c.b.c_str()), c.ignore_ascii);
  }
}

// CompareStringW orders linguistically in the machine's locale (Japan by
// default): readings sort as the syllabary, not by code point.
struct LinguisticCase {
  const char* name;
  std::u16string a;
  std::u16string b;
  int exact;        // without flags
  int ignore_case;  // NORM_IGNORECASE
};

const LinguisticCase kLinguisticCases[] = {
    {"case only", u"tanaka", u"TANAKA", -1, 0},
    {"full-width case only", u"\uFF54\uFF41", u"\uFF34\uFF21", -1, 0},
    {"letters before code point order would say", u"b", u"C", -1, -1},
    {"underscore before letters", u"_", u"a", -1, -1},
    {"a-row before ka-row", u"\u3044\u3068\u3046", u"\u304B\u3068\u3046", -1, -1},
    // Katakana ka (U+30AB) lies above hiragana sa (U+3055) in code points.
    {"katakana ka before hiragana sa", u"\u30AB", u"\u3055", -1, -1},
    {"half-width ka before hiragana ki", u"\uFF76", u"\u304D", -1, -1},
    {"plain ka before voiced ga", u"\u304B", u"\u304C", -1, -1},
    {"voiced ga before ki", u"\u304C", u"\u304D", -1, -1},
    {"hiragana and katakana differ with case ignored", u"\u304B", u"\u30AB", -1, -1},
    {"half-width and full-width differ with case ignored", u"\uFF76", u"\u30AB", 1, 1},
    {"prefix first", u"\u3042", u"\u3042\u3044", -1, -1},
};

TEST(WideString, CompareStringOrdersAsTheLocale) {
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("CountryCode=81\n");
  for (const auto& c : kLinguisticCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, c.a.c_str(), -1, c.b.c_str(), -1), CSTR_EQUAL + c.exact);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, c.b.c_str(), -1, c.a.c_str(), -1), CSTR_EQUAL - c.exact);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, c.a.c_str(), -1, c.b.c_str(), -1),
              CSTR_EQUAL + c.ignore_case);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, c.b.c_str(), -1, c.a.c_str(), -1),
              CSTR_EQUAL - c.ignore_case);
  }
}

TEST(WideString, CompareStringTakesTheLocaleOfTheIdentifier) {
  // Swedish sorts a-ring after z; English with the letter a.
  EXPECT_EQ(CompareStringW(0x041D, 0, u"\u00E5", -1, u"z", -1), CSTR_GREATER_THAN);
  EXPECT_EQ(CompareStringW(0x0409, 0, u"\u00E5", -1, u"z", -1), CSTR_LESS_THAN);
  EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, u"\u00C5", -1, u"\u00E5", -1), CSTR_EQUAL);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CompareStringW(0x7FFF, 0, u"a", -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WideString, CompareStringTakesCountsAndRejectsBadCalls) {
  EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, u"abcdef", 3, u"ABC", -1), CSTR_EQUAL);
  // An explicit count includes what lies past a terminator.
  EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, 0, u"ab\0c", 4, u"ab", 2), CSTR_GREATER_THAN);

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0x2 /* NORM_IGNORENONSPACE */, u"a", -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"a", -2, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WideString, NullStringsCompareAsEmptyExceptInTheCRuntime) {
  EXPECT_EQ(lstrcmpW(nullptr, u""), 0);
  EXPECT_EQ(lstrcmpiW(nullptr, u"a"), -1);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(_wcsicmp(nullptr, u"a"), _NLSCMPERROR);
  EXPECT_EQ(_wcsnicmp(u"a", nullptr, 1), _NLSCMPERROR);
  EXPECT_EQ(_wcsnicmp(u"abcX", u"ABCy", 3), 0);
  EXPECT_EQ(_wcsnicmp(u"abcX", u"ABCy", 4), -1);
}

// A guarded buffer: `size` usable units followed by guards that no call may touch.
constexpr char16_t kGuard = 0xBEEF;
struct GuardedBuffer {
  std::array<char16_t, 32> units;
  explicit GuardedBuffer(std::u16string_view initial) {
    units.fill(kGuard);
    std::copy(initial.begin(), initial.end(), units.begin());
  }
  bool GuardsIntactFrom(std::size_t size) const {
    for (std::size_t k = size; k < units.size(); ++k) {
      if (units[k] != kGuard) return false;
    }
    return true;
  }
};

enum class Op { kCpy, kNCpy, kCat, kNCat };

struct BoundedCopyCase {
  const char* name;
  Op op;
  std::u16string initial;  // dest's content before, terminator included where it has one
  std::size_t size;
  const char16_t* src;
  std::size_t count;  // for the n-forms
  errno_t result;
  std::u16string expected;
};

const BoundedCopyCase kBoundedCopyCases[] = {
    {"copy fits", Op::kCpy, u"", 8, u"hello", 0, 0, u"hello"},
    {"copy fits exactly", Op::kCpy, u"", 6, u"hello", 0, 0, u"hello"},
    {"copy one too long", Op::kCpy, u"old", 5, u"hello", 0, ERANGE, u""},
    {"copy null source", Op::kCpy, u"old", 5, nullptr, 0, EINVAL, u""},
    {"ncopy takes count", Op::kNCpy, u"", 8, u"hello", 3, 0, u"hel"},
    {"ncopy count not fitting", Op::kNCpy, u"old", 4, u"hello", 5, ERANGE, u""},
    {"ncopy _TRUNCATE cuts", Op::kNCpy, u"", 4, u"hello", _TRUNCATE, STRUNCATE, u"hel"},
    {"ncopy _TRUNCATE fitting", Op::kNCpy, u"", 8, u"hello", _TRUNCATE, 0, u"hello"},
    {"ncopy _TRUNCATE keeps a pair whole", Op::kNCpy, u"", 4, u"ab\U0001F600", _TRUNCATE, STRUNCATE, u"ab"},
    {"cat fits", Op::kCat, std::u16string(u"ab\0", 3), 8, u"cd", 0, 0, u"abcd"},
    {"cat does not fit", Op::kCat, std::u16string(u"ab\0", 3), 4, u"cd", 0, ERANGE, u""},
    {"cat to unterminated dest", Op::kCat, u"abcd", 4, u"x", 0, EINVAL, u""},
    {"ncat takes count", Op::kNCat, std::u16string(u"ab\0", 3), 8, u"cd", 1, 0, u"abc"},
    {"ncat _TRUNCATE cuts", Op::kNCat, std::u16string(u"ab\0", 3), 4, u"cdef", _TRUNCATE, STRUNCATE, u"abc"},
};

TEST(WideString, BoundedCopiesFollowTheCRuntime) {
  for (const auto& c : kBoundedCopyCases) {
    SCOPED_TRACE(c.name);
    GuardedBuffer buffer(c.initial);
    errno_t result = 0;
    switch (c.op) {
      case Op::kCpy: result = wcscpy_s(buffer.units.data(), c.size, c.src); break;
      case Op::kNCpy: result = wcsncpy_s(buffer.units.data(), c.size, c.src, c.count); break;
      case Op::kCat: result = wcscat_s(buffer.units.data(), c.size, c.src); break;
      case Op::kNCat: result = wcsncat_s(buffer.units.data(), c.size, c.src, c.count); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::u16string(buffer.units.data()), c.expected);
    EXPECT_TRUE(buffer.GuardsIntactFrom(c.size));
  }
  EXPECT_EQ(wcscpy_s(nullptr, 4, u"a"), EINVAL);
  char16_t one[1] = {u'x'};
  EXPECT_EQ(wcscpy_s(one, 0, u"a"), EINVAL);
  EXPECT_EQ(one[0], u'x');
}

struct LstrcpynCase {
  const char* name;
  const char16_t* src;
  int max_length;
  std::u16string expected;  // "(unchanged)" content stays "old"
};

const LstrcpynCase kLstrcpynCases[] = {
    {"zero writes nothing", u"hello", 0, u"old"},
    {"one writes the terminator", u"hello", 1, u""},
    {"cuts to max - 1", u"hello", 4, u"hel"},
    {"whole text", u"hello", 10, u"hello"},
    {"exact", u"hello", 6, u"hello"},
    {"a pair is not split", u"a\U0001F600b", 3, u"a"},
    {"a pair that fits", u"a\U0001F600b", 4, u"a\U0001F600"},
};

TEST(WideString, LstrcpynAlwaysTerminates) {
  for (const auto& c : kLstrcpynCases) {
    SCOPED_TRACE(c.name);
    GuardedBuffer buffer(std::u16string(u"old\0", 4));
    EXPECT_EQ(lstrcpynW(buffer.units.data(), c.src, c.max_length), buffer.units.data());
    EXPECT_EQ(std::u16string(buffer.units.data()), c.expected);
    EXPECT_TRUE(buffer.GuardsIntactFrom(std::max(c.max_length, 4)));
  }
  char16_t dest[4] = {};
  EXPECT_EQ(lstrcpynW(dest, nullptr, 4), nullptr);
  EXPECT_EQ(lstrcpynW(nullptr, u"a", 4), nullptr);
}

TEST(WideString, LengthCountsCodeUnits) {
  EXPECT_EQ(lstrlenW(u"\u65E5\u672C"), 2);
  EXPECT_EQ(lstrlenW(u"\U0001F600"), 2);
  EXPECT_EQ(platform::wcslen(u"abc"), 3u);
  EXPECT_EQ(platform::wcslen(nullptr), 0u);
}

TEST(WideString, CopyAndAppendReportTruncation) {
  std::array<char16_t, 6> buffer{};
  CopyResult copied = CopyTruncated(buffer, u"abc");
  EXPECT_EQ(copied.length, 3u);
  EXPECT_FALSE(copied.truncated);
  CopyResult appended = AppendTruncated(buffer, u"defg");
  EXPECT_EQ(appended.length, 5u);
  EXPECT_TRUE(appended.truncated);
  EXPECT_EQ(std::u16string(buffer.data()), u"abcde");

  // A full buffer with no terminator is cut so that it gets one.
  std::array<char16_t, 3> full = {u'x', u'y', u'z'};
  CopyResult repaired = AppendTruncated(full, u"q");
  EXPECT_EQ(repaired.length, 2u);
  EXPECT_TRUE(repaired.truncated);
  EXPECT_EQ(full[2], 0);

  EXPECT_TRUE(CopyTruncated(std::span<char16_t>(), u"a").truncated);
  EXPECT_FALSE(CopyTruncated(std::span<char16_t>(), u"").truncated);
}

TEST(WideString, FitWidePrefixEndsAfterCompleteCharacters) {
  const std::u16string text = u"a\U0001F600b";  // a, high, low, b
  EXPECT_EQ(FitWidePrefix(text, 1), 1u);
  EXPECT_EQ(FitWidePrefix(text, 2), 1u);  // would split the pair
  EXPECT_EQ(FitWidePrefix(text, 3), 3u);
  EXPECT_EQ(FitWidePrefix(text, 10), 4u);
  const std::u16string dangling = {u'a', 0xD83D};
  EXPECT_EQ(FitWidePrefix(dangling, 2), 1u);  // a high surrogate without its low half
}

TEST(WideString, CharUpperAndLowerUseUnicodeAndKeepPairs) {
  std::u16string text = u"stra\u00DFe \u00E9t\u00E9 \U00010428 \u01C6 abc";
  CharUpperW(text.data());
  EXPECT_EQ(text, u"STRA\u00DFE \u00C9T\u00C9 \U00010400 \u01C4 ABC");
  CharLowerW(text.data());
  EXPECT_EQ(text, u"stra\u00DFe \u00E9t\u00E9 \U00010428 \u01C6 abc");

  // A pointer value below 0x10000 is one character, returned the same way.
  auto one = [](char16_t c) { return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(c)); };
  EXPECT_EQ(CharUpperW(one(u'\u00E9')), one(u'\u00C9'));
  EXPECT_EQ(CharLowerW(one(u'Q')), one(u'q'));

  std::u16string buffer = u"ABCD";
  EXPECT_EQ(CharLowerBuffW(buffer.data(), 2), 2u);
  EXPECT_EQ(buffer, u"abCD");
  EXPECT_EQ(CharUpperBuffW(nullptr, 3), 0u);

  EXPECT_EQ(ToUpper(u"\u00FF\U0001E922"), u"\u0178\U0001E900");
  EXPECT_EQ(ToLower(u"\u0130"), u"i");
}

TEST(WideString, CRuntimeCaseIsAsciiOnly) {
  char16_t text[8] = u"ab\u00E9Z_";
  EXPECT_EQ(_wcsupr_s(text, 8), 0);
  EXPECT_EQ(std::u16string(text), u"AB\u00E9Z_");
  EXPECT_EQ(_wcslwr_s(text, 8), 0);
  EXPECT_EQ(std::u16string(text), u"ab\u00E9z_");
  EXPECT_EQ(platform::towupper(u'\u00E9'), u'\u00E9');
  EXPECT_EQ(platform::towupper(u'q'), u'Q');
  EXPECT_EQ(platform::towlower(u'Q'), u'q');
  EXPECT_EQ(ToUpperAscii(u"\u00E9a"), u"\u00E9A");

  char16_t unterminated[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(_wcsupr_s(unterminated, 3), EINVAL);
  EXPECT_EQ(unterminated[0], 0);
  EXPECT_EQ(_wcsupr_s(nullptr, 3), EINVAL);
}

TEST(WideString, FindsLikeTheCRuntime) {
  char16_t text[] = u"a\\b\\c";
  EXPECT_EQ(platform::wcschr(text, u'\\'), text + 1);
  EXPECT_EQ(platform::wcsrchr(text, u'\\'), text + 3);
  EXPECT_EQ(platform::wcschr(text, u'\0'), text + 5);  // the terminator is part of the string
  EXPECT_EQ(platform::wcsrchr(text, u'\0'), text + 5);
  EXPECT_EQ(platform::wcschr(text, u'x'), nullptr);
  EXPECT_EQ(platform::wcsstr(text, u"b\\c"), text + 2);
  EXPECT_EQ(platform::wcsstr(text, u""), text);
  EXPECT_EQ(platform::wcsstr(text, u"c\\"), nullptr);
  const char16_t* constant = text;
  EXPECT_EQ(platform::wcschr(constant, u'b'), constant + 2);
  EXPECT_EQ(platform::wcscmp(u"ab", u"ac"), -1);
  EXPECT_EQ(platform::wcsncmp(u"abX", u"abY", 2), 0);
}

}  // namespace
}  // namespace platform
