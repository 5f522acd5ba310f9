#include "platform/base/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/wide_string.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

using format_internal::ArgClass;
using format_internal::FormatMatches;
using testing::TempMachineRoot;

// ---- The compile-time check ----

constexpr bool Matches(std::u16string_view format, std::initializer_list<ArgClass> args) {
  return FormatMatches<char16_t>(format, std::span<const ArgClass>(args.begin(), args.size()));
}
constexpr bool MatchesAnsi(std::string_view format, std::initializer_list<ArgClass> args) {
  return FormatMatches<char>(format, std::span<const ArgClass>(args.begin(), args.size()));
}

static_assert(Matches(u"%d %s %hs %p %%",
                      {ArgClass::kSmallInteger, ArgClass::kWidePointer, ArgClass::kNarrowString, ArgClass::kPointer}));
static_assert(Matches(u"%*.*d", {ArgClass::kSmallInteger, ArgClass::kSmallInteger, ArgClass::kSmallInteger}));
static_assert(Matches(u"%I64d %lld", {ArgClass::kLargeInteger, ArgClass::kSmallInteger}));
static_assert(!Matches(u"%d", {ArgClass::kLargeInteger}), "a 64-bit value would be cut to 32 bits");
static_assert(!Matches(u"%s", {ArgClass::kNarrowPointer}), "%s in a wide format is wide");
static_assert(Matches(u"%S", {ArgClass::kNarrowPointer}));
static_assert(MatchesAnsi("%s %S %ls", {ArgClass::kNarrowPointer, ArgClass::kWidePointer, ArgClass::kWideString}));
static_assert(!MatchesAnsi("%s", {ArgClass::kWidePointer}), "%s in a narrow format is narrow");
static_assert(Matches(u"%s %p", {ArgClass::kNull, ArgClass::kNull}));
static_assert(!Matches(u"%p", {ArgClass::kSmallInteger}));
static_assert(!Matches(u"%d %d", {ArgClass::kSmallInteger}), "an argument is missing");
static_assert(!Matches(u"%d", {ArgClass::kSmallInteger, ArgClass::kSmallInteger}), "an argument is left over");
static_assert(!Matches(u"%y", {}), "unknown conversion");
static_assert(!Matches(u"%5", {}), "format ends inside a conversion");

// ---- One table through both entry paths ----

// The output of one format through C varargs (swprintf_s) and through the typed
// C++ front end with a run-time format; the two must agree.
struct Outputs {
  std::u16string varargs;
  std::u16string typed;
};

template <class... Args>
Outputs Both(const char16_t* format, Args... args) {
  char16_t buffer[512];
  int n = swprintf_s(buffer, std::size(buffer), format, args...);
  return {n >= 0 ? std::u16string(buffer, static_cast<std::size_t>(n)) : u"<failed>",
          FormatWide(RuntimeFormat(format), args...)};
}

struct WideCase {
  const char* name;
  std::u16string expected;
  Outputs (*run)();
};

const char16_t* const kNullWide = nullptr;
const char* const kNullNarrow = nullptr;
void* const kPointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1234ABCD));

const WideCase kWideCases[] = {
    {"%d", u"42", [] { return Both(u"%d", 42); }},
    {"%i negative", u"-7", [] { return Both(u"%i", -7); }},
    {"INT_MIN", u"-2147483648", [] { return Both(u"%d", INT_MIN); }},
    {"INT_MAX", u"2147483647", [] { return Both(u"%d", INT_MAX); }},
    {"%u of -1", u"4294967295", [] { return Both(u"%u", -1); }},
    {"%x", u"beef", [] { return Both(u"%x", 0xBEEF); }},
    {"%X", u"BEEF", [] { return Both(u"%X", 0xBEEF); }},
    {"%o", u"10", [] { return Both(u"%o", 8); }},
    {"%#x", u"0xff", [] { return Both(u"%#x", 255); }},
    {"%#X", u"0XFF", [] { return Both(u"%#X", 255); }},
    {"%#x of 0 has no prefix", u"0", [] { return Both(u"%#x", 0); }},
    {"%#o", u"010", [] { return Both(u"%#o", 8); }},
    {"%#o of 0", u"0", [] { return Both(u"%#o", 0); }},
    {"width", u"   42", [] { return Both(u"%5d", 42); }},
    {"left", u"42   |", [] { return Both(u"%-5d|", 42); }},
    {"zero pad after the sign", u"-0042", [] { return Both(u"%05d", -42); }},
    {"zero pad after 0x", u"0x00ff", [] { return Both(u"%#06x", 255); }},
    {"'-' beats '0'", u"-42  |", [] { return Both(u"%-05d|", -42); }},
    {"plus", u"+5", [] { return Both(u"%+d", 5); }},
    {"space", u" 5", [] { return Both(u"% d", 5); }},
    {"plus beats space", u"+5", [] { return Both(u"%+ d", 5); }},
    {"no sign for unsigned", u"5", [] { return Both(u"%+u", 5); }},
    {"precision", u"007", [] { return Both(u"%.3d", 7); }},
    {"width and precision", u"    -007", [] { return Both(u"%8.3d", -7); }},
    {"precision turns '0' off", u"     007", [] { return Both(u"%08.3d", 7); }},
    {"zero precision of 0", u"[]", [] { return Both(u"[%.0d]", 0); }},
    {"* width", u"    42", [] { return Both(u"%*d", 6, 42); }},
    {"negative * width is left", u"7   |", [] { return Both(u"%*d|", -4, 7); }},
    {"* precision", u"0007", [] { return Both(u"%.*d", 4, 7); }},
    {"negative * precision is none", u"7", [] { return Both(u"%.*d", -1, 7); }},
    {"%hd", u"-1", [] { return Both(u"%hd", 65535); }},
    {"%hu", u"1", [] { return Both(u"%hu", 65537); }},
    {"%ld is 32 bits", u"-100000", [] { return Both(u"%ld", LONG{-100000}); }},
    {"%lu of a DWORD", u"4294967295", [] { return Both(u"%lu", DWORD{0xFFFFFFFF}); }},
    {"%lld INT64_MIN", u"-9223372036854775808", [] { return Both(u"%lld", INT64_MIN); }},
    {"%I64u", u"18446744073709551615", [] { return Both(u"%I64u", UINT64_MAX); }},
    {"%I64x", u"123456789abcdef0", [] { return Both(u"%I64x", std::uint64_t{0x123456789ABCDEF0}); }},
    {"%I64d with width", u"  -5000000000", [] { return Both(u"%13I64d", std::int64_t{-5000000000}); }},
    {"%c", u"A", [] { return Both(u"%c", u'A'); }},
    {"%c kanji", u"\u65E5", [] { return Both(u"%c", u'\u65E5'); }},
    {"%C narrow", u"z", [] { return Both(u"%C", 'z'); }},
    {"%hc half-width katakana through 932", u"\uFF76", [] { return Both(u"%hc", '\xB6'); }},
    {"%c width", u"  x|", [] { return Both(u"%3c|", u'x'); }},
    {"%s", u"wide", [] { return Both(u"%s", u"wide"); }},
    {"%ls", u"\u65E5\u672C\u8A9E", [] { return Both(u"%ls", u"\u65E5\u672C\u8A9E"); }},
    {"%S kanji through 932", u"\u65E5\u672C", [] { return Both(u"%S", "\x93\xFA\x96\x7B"); }},
    {"%hs half-width katakana", u"\uFF76\uFF85", [] { return Both(u"%hs", "\xB6\xC5"); }},
    {"%s null", u"(null)", [] { return Both(u"%s", kNullWide); }},
    {"%hs null", u"(null)", [] { return Both(u"%hs", kNullNarrow); }},
    {"%.2s", u"ab", [] { return Both(u"%.2s", u"abcdef"); }},
    {"%-6s", u"ab    |", [] { return Both(u"%-6s|", u"ab"); }},
    {"%6s", u"    ab", [] { return Both(u"%6s", u"ab"); }},
    {"%.3hs stops after a whole kanji", u"\u65E5", [] { return Both(u"%.3hs", "\x93\xFA\x96\x7B"); }},
    {"%.1s does not split a pair", u"", [] { return Both(u"%.1s", u"\U0001F600x"); }},
    {"%.2s keeps a pair", u"\U0001F600", [] { return Both(u"%.2s", u"\U0001F600x"); }},
    {"%p", u"000000001234ABCD", [] { return Both(u"%p", kPointer); }},
    {"%p null", u"0000000000000000", [] { return Both(u"%p", static_cast<void*>(nullptr)); }},
    {"%p left", u"000000001234ABCD  |", [] { return Both(u"%-18p|", kPointer); }},
    {"%%", u"%", [] { return Both(u"%%"); }},
    {"percent signs around a number", u"100% 5%", [] { return Both(u"100%% %d%%", 5); }},
    {"unknown conversion stays as written", u"%y|%I32d", [] { return Both(u"%y|%I32d"); }},
    {"a trailing % stays", u"50%", [] { return Both(u"50%"); }},
    {"mixed narrow and wide kanji", u"\u65E5\u672C \u30C6 3",
     [] { return Both(u"%s %hs %d", u"\u65E5\u672C", "\x83\x65", 3); }},
    {"%d %s %x in a row", u"id=12 name=fax flags=1f", [] { return Both(u"id=%d name=%s flags=%x", 12, u"fax", 31); }},
};

TEST(Format, WideConversions) {
  TempMachineRoot root;
  ASSERT_GE(std::size(kWideCases), 40u);
  for (const auto& c : kWideCases) {
    SCOPED_TRACE(c.name);
    Outputs out = c.run();
    EXPECT_EQ(out.varargs, c.expected);
    EXPECT_EQ(out.typed, c.expected);
  }
}

template <class... Args>
std::pair<std::string, std::string> BothAnsi(const char* format, Args... args) {
  char buffer[512];
  int n = sprintf_s(buffer, std::size(buffer), format, args...);
  return {n >= 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "<failed>",
          FormatAnsi(RuntimeFormat(format), args...)};
}

struct AnsiCase {
  const char* name;
  std::string expected;
  std::pair<std::string, std::string> (*run)();
};

const AnsiCase kAnsiCases[] = {
    {"%s is narrow", "abc", [] { return BothAnsi("%s", "abc"); }},
    {"%hs", "x", [] { return BothAnsi("%hs", "x"); }},
    {"%S is wide, to 932", "\x93\xFA\x96\x7B", [] { return BothAnsi("%S", u"\u65E5\u672C"); }},
    {"%ls half-width katakana", "\xB6\xC5", [] { return BothAnsi("%ls", u"\uFF76\uFF85"); }},
    {"%c", "q", [] { return BothAnsi("%c", 'q'); }},
    {"%C kanji is two bytes", "\x93\xFA", [] { return BothAnsi("%C", u'\u65E5'); }},
    {"%lc the code page lacks", "?", [] { return BothAnsi("%lc", u'\u00E9'); }},
    {"numbers", "-3|   0a", [] { return BothAnsi("%d|%5.2x", -3, 10); }},
    {"%.3S cuts after a whole character", "\x93\xFA", [] { return BothAnsi("%.3S", u"\u65E5\u672C\u8A9E"); }},
    {"%S null", "(null)", [] { return BothAnsi("%S", kNullWide); }},
    {"literal kanji in the format",
     "\x93\xFA"
     "5",
     [] { return BothAnsi("\x93\xFA%d", 5); }},
    {"%I64d", "-9223372036854775808", [] { return BothAnsi("%I64d", INT64_MIN); }},
};

TEST(Format, AnsiConversions) {
  TempMachineRoot root;
  for (const auto& c : kAnsiCases) {
    SCOPED_TRACE(c.name);
    auto [varargs, typed] = c.run();
    EXPECT_EQ(varargs, c.expected);
    EXPECT_EQ(typed, c.expected);
  }
}

TEST(Format, NarrowTextFollowsTheMachinesCodePage) {
  TempMachineRoot root;
  root.WriteMachineIni("AnsiCodePage=1252\n");
  EXPECT_EQ(FormatWide(u"%hs", "caf\xE9"), u"caf\u00E9");
  EXPECT_EQ(FormatAnsi("%ls", u"\u00E9\u65E5"), "\xE9?");
}

// ---- Bounded output ----

TEST(Format, WsprintfWritesAtMost1024CharactersWithTheTerminator) {
  TempMachineRoot root;
  std::u16string long_text(2000, u'b');
  std::u16string buffer(1100, u'#');
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(wsprintfW(buffer.data(), u"%s", long_text.c_str()), 1023);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(buffer[1022], u'b');
  EXPECT_EQ(buffer[1023], 0);
  EXPECT_EQ(buffer[1024], u'#');

  char narrow[16];
  EXPECT_EQ(wsprintfA(narrow, "%s-%d", "job", 7), 5);
  EXPECT_EQ(std::string(narrow), "job-7");
  char16_t wide[16];
  EXPECT_EQ(wsprintfW(wide, u"%hs-%d", "job", 7), 5);
  EXPECT_EQ(std::u16string(wide), u"job-7");
}

TEST(Format, SecureFormsFailOrCutAsTheCRuntimeDoes) {
  TempMachineRoot root;
  char16_t buffer[10];

  EXPECT_EQ(swprintf_s(buffer, 6, u"%d", 12345), 5);
  EXPECT_EQ(std::u16string(buffer), u"12345");
  EXPECT_EQ(swprintf_s(buffer, 5, u"%d", 12345), -1);  // does not fit: emptied
  EXPECT_EQ(buffer[0], 0);

  EXPECT_EQ(_snwprintf_s(buffer, 10, 3, u"%d", 12345), -1);  // cut at count
  EXPECT_EQ(std::u16string(buffer), u"123");
  EXPECT_EQ(_snwprintf_s(buffer, 10, 5, u"%d", 12345), 5);
  EXPECT_EQ(_snwprintf_s(buffer, 4, 10, u"%d", 12345), -1);  // count does not fit: emptied
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(_snwprintf_s(buffer, 4, _TRUNCATE, u"%d", 12345), -1);
  EXPECT_EQ(std::u16string(buffer), u"123");
  EXPECT_EQ(_snwprintf_s(buffer, 4, _TRUNCATE, u"ab\U0001F600"), -1);  // the pair does not fit whole
  EXPECT_EQ(std::u16string(buffer), u"ab");

  char narrow[5];
  EXPECT_EQ(_snprintf_s(narrow, 4, _TRUNCATE, "%S", u"\u65E5\u672C"), -1);
  EXPECT_EQ(std::string(narrow), "\x93\xFA");  // the second kanji would not fit whole
  EXPECT_EQ(sprintf_s(narrow, 5, "%S", u"\u65E5\u672C"), 4);

  EXPECT_EQ(swprintf_s(nullptr, 10, u"%d", 1), -1);
  EXPECT_EQ(swprintf_s(buffer, 0, u"%d", 1), -1);
  EXPECT_EQ(swprintf_s(buffer, 10, nullptr), -1);
}

TEST(Format, CountingModeSizesTheWholeOutput) {
  TempMachineRoot root;
  EXPECT_EQ(_scwprintf(u"%s=%05d", u"key", 42), 9);
  EXPECT_EQ(_scprintf("%S", u"\u65E5\u672C"), 4);  // bytes in code page 932
  EXPECT_EQ(_scwprintf(nullptr), -1);

  FormatResult counted = FormatWideTo(std::span<char16_t>(), u"%s=%05d", u"key", 42);
  EXPECT_EQ(counted.needed, 9u);
  EXPECT_EQ(counted.written, 0u);
  EXPECT_FALSE(counted.truncated);

  char16_t small[6];
  FormatResult cut = FormatWideTo(small, u"%s=%05d", u"key", 42);
  EXPECT_EQ(cut.written, 5u);
  EXPECT_EQ(cut.needed, 9u);
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(std::u16string(small), u"key=0");

  char16_t exact[10];
  FormatResult whole = FormatWideTo(exact, u"%s=%05d", u"key", 42);
  EXPECT_EQ(whole.written, 9u);
  EXPECT_FALSE(whole.truncated);
}

struct CutCase {
  std::size_t buffer_size;
  std::u16string wide;  // u"%s" of u"ab\U0001F600c" into that many characters
  std::string narrow;   // "%S" of u"a\u65E5b" (code page 932) into that many bytes
};

// Every buffer size from one character to one past the whole output: the cut
// falls before, inside and after a surrogate pair and a double-byte character.
const CutCase kCutCases[] = {
    {1, u"", ""},
    {2, u"a", "a"},
    {3, u"ab", "a"},
    {4, u"ab", "a\x93\xFA"},
    {5, u"ab\U0001F600",
     "a\x93\xFA"
     "b"},
    {6, u"ab\U0001F600c",
     "a\x93\xFA"
     "b"},
};

TEST(Format, CutsAtTheBufferEndAfterWholeCharacters) {
  TempMachineRoot root;
  const std::u16string wide_text = u"ab\U0001F600c";
  for (const auto& c : kCutCases) {
    SCOPED_TRACE(c.buffer_size);
    std::array<char16_t, 8> wide;
    wide.fill(u'#');
    FormatResult w = FormatWideTo(std::span(wide.data(), c.buffer_size), u"%s", wide_text);
    EXPECT_EQ(std::u16string(wide.data()), c.wide);
    EXPECT_EQ(w.written, c.wide.size());
    EXPECT_EQ(w.needed, 5u);
    EXPECT_EQ(w.truncated, c.wide.size() < 5);
    EXPECT_EQ(wide[c.buffer_size], u'#');

    std::array<char, 8> narrow;
    narrow.fill('#');
    FormatResult n = FormatAnsiTo(std::span(narrow.data(), c.buffer_size), "%S", u"a\u65E5b");
    EXPECT_EQ(std::string(narrow.data()), c.narrow);
    EXPECT_EQ(n.needed, 4u);
    EXPECT_EQ(n.truncated, c.narrow.size() < 4);
    EXPECT_EQ(narrow[c.buffer_size], '#');
  }
}

// ---- The C++ front end ----

enum class Tray : std::uint16_t { kUpper = 2 };

TEST(Format, FrontEndTakesCppTypes) {
  TempMachineRoot root;
  EXPECT_EQ(FormatWide(u"%s-%04d", std::u16string(u"job"), 7), u"job-0007");
  EXPECT_EQ(FormatWide(u"%hs/%s", std::string_view("abcdef", 3), std::u16string_view(u"xyz")), u"abc/xyz");
  EXPECT_EQ(FormatWide(u"tray %d", Tray::kUpper), u"tray 2");
  EXPECT_EQ(FormatWide(u"%I64u", std::size_t{1} << 40), u"1099511627776");
  EXPECT_EQ(FormatWide(u"%s %p", nullptr, nullptr), u"(null) 0000000000000000");
  EXPECT_EQ(FormatAnsi("%s %S", std::string("a"), u"\u30C6"), "a \x83\x65");

  // A fixed-size field need not be terminated: it is read up to its size.
  const char field[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(FormatWide(u"[%hs]", field), u"[abcd]");
  const char16_t wide_field[3] = {u'x', u'y', u'z'};
  EXPECT_EQ(FormatAnsi("[%ls]", wide_field), "[xyz]");
}

TEST(Format, RuntimeFormatsShowMismatchesInsteadOfReadingWrongArguments) {
  TempMachineRoot root;
  EXPECT_EQ(FormatWide(RuntimeFormat(u"%d|%s"), u"text", 5), u"%d|%s");
  EXPECT_EQ(FormatWide(RuntimeFormat(u"%d and %d"), 1), u"1 and %d");
  EXPECT_EQ(FormatWide(RuntimeFormat(u"%s|%d"), u"ok", std::int64_t{1}), u"ok|%d");
  // A mismatch consumes its argument, so later conversions keep their own.
  EXPECT_EQ(FormatWide(RuntimeFormat(u"%s %d"), 9, 3), u"%s 3");
}

TEST(Format, WidthAndPrecisionAreCapped) {
  TempMachineRoot root;
  EXPECT_EQ(FormatWide(RuntimeFormat(u"%99999999999d"), 1).size(), 65536u);
  EXPECT_EQ(FormatWide(u"%.*d", INT_MAX, 1).size(), 65536u);
  EXPECT_EQ(FormatWide(u"%*d", INT_MIN, 1).size(), 65536u);
}

}  // namespace
}  // namespace platform
