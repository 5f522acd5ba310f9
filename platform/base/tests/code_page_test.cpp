#include "platform/base/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/last_error.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

using testing::TempMachineRoot;

// "日本語テキスト" and "ｶﾅ表示\~" in code page 932, byte by byte: 表 (0x95 0x5C)
// has a backslash as its trail byte, the classic trap of Shift_JIS.
const std::u16string kJapanese = u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8";
const std::string kJapanese932 = "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67";
const std::u16string kKana = u"\uFF76\uFF85\u8868\u793A\\~";
const std::string kKana932 = "\xB6\xC5\x95\x5C\x8E\xA6\\~";

struct RoundTripCase {
  const char* name;
  UINT code_page;
  std::u16string wide;
  std::string narrow;
};

const RoundTripCase kRoundTripCases[] = {
    {"932 kanji and katakana", 932, kJapanese, kJapanese932},
    {"932 half-width katakana, 5C trail byte", 932, kKana, kKana932},
    {"CP_ACP defaults to 932", CP_ACP, kJapanese, kJapanese932},
    {"CP_OEMCP is the ANSI code page", CP_OEMCP, kKana, kKana932},
    {"1252", 1252, u"caf\u00E9 \u20AC\u0081", "caf\xE9 \x80\x81"},
    {"20127", 20127, u"plain ASCII", "plain ASCII"},
    {"UTF-8", CP_UTF8, u"\u65E5\U0001F600", "\xE6\x97\xA5\xF0\x9F\x98\x80"},
};

TEST(CodePage, RoundTripsExactBytes) {
  TempMachineRoot root;
  for (const auto& c : kRoundTripCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WideToAnsi(c.wide, c.code_page), c.narrow);
    EXPECT_EQ(AnsiToWide(c.narrow, c.code_page), c.wide);

    char16_t wide[32] = {};
    int wide_count = MultiByteToWideChar(c.code_page, 0, c.narrow.data(), static_cast<int>(c.narrow.size()), wide, 32);
    EXPECT_EQ(std::u16string(wide, wide_count > 0 ? wide_count : 0), c.wide);
    char narrow[64] = {};
    int narrow_count = WideCharToMultiByte(c.code_page, 0, c.wide.data(), static_cast<int>(c.wide.size()), narrow, 64,
                                           nullptr, nullptr);
    EXPECT_EQ(std::string(narrow, narrow_count > 0 ? narrow_count : 0), c.narrow);
  }
}

TEST(CodePage, NullBufferReturnsTheSizeAndMinusOneCountsTheTerminator) {
  TempMachineRoot root;
  const char* narrow = kJapanese932.c_str();
  EXPECT_EQ(MultiByteToWideChar(932, 0, narrow, -1, nullptr, 0), 8);  // 7 characters and the terminator
  EXPECT_EQ(MultiByteToWideChar(932, 0, narrow, 14, nullptr, 0), 7);
  EXPECT_EQ(WideCharToMultiByte(932, 0, kJapanese.c_str(), -1, nullptr, 0, nullptr, nullptr), 15);
  EXPECT_EQ(WideCharToMultiByte(932, 0, kJapanese.c_str(), 7, nullptr, 0, nullptr, nullptr), 14);

  char16_t wide[8];
  std::fill(std::begin(wide), std::end(wide), u'#');
  EXPECT_EQ(MultiByteToWideChar(932, 0, narrow, -1, wide, 8), 8);
  EXPECT_EQ(std::u16string(wide), kJapanese);  // terminated by the converted terminator
}

TEST(CodePage, TooSmallABufferFailsWithInsufficientBuffer) {
  TempMachineRoot root;
  char16_t wide[7];
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(MultiByteToWideChar(932, 0, kJapanese932.c_str(), -1, wide, 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  char narrow[14];
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WideCharToMultiByte(932, 0, kJapanese.c_str(), -1, narrow, 14, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // One byte short inside a double-byte character fails the same way.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WideCharToMultiByte(932, 0, kJapanese.c_str(), 1, narrow, 1, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

struct ToWideCase {
  const char* name;
  UINT code_page;
  std::string bytes;
  std::u16string replaced;  // without MB_ERR_INVALID_CHARS
  bool strict_fails;        // with it
};

const ToWideCase kToWideCases[] = {
    {"UTF-8 bad byte", CP_UTF8,
     "a\xFF"
     "b",
     u"a\uFFFDb", true},
    {"UTF-8 truncated sequence", CP_UTF8, "a\xE6\x97", u"a\uFFFD", true},
    {"932 lead byte at the end", 932, "a\x82", u"a\u30FB", true},
    {"932 lead byte before a non-trail byte", 932, "\x82 x", u"\u30FB x", true},
    {"932 unassigned double-byte code is one character", 932, "\x85\x40z", u"\u30FBz", true},
    {"1252 unassigned byte passes through", 1252, "\x81\x8D", u"\u0081\u008D", false},
    {"20127 high byte", 20127, "A\xC0", u"A?", true},
};

TEST(CodePage, ReplacesOrRejectsUndecodableInput) {
  TempMachineRoot root;
  for (const auto& c : kToWideCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnsiToWide(c.bytes, c.code_page), c.replaced);
    char16_t wide[16];
    int count = MultiByteToWideChar(c.code_page, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 16);
    EXPECT_EQ(std::u16string(wide, count > 0 ? count : 0), c.replaced);

    SetLastError(ERROR_SUCCESS);
    int strict = MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                     static_cast<int>(c.bytes.size()), wide, 16);
    if (c.strict_fails) {
      EXPECT_EQ(strict, 0);
      EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
      EXPECT_FALSE(AnsiToWide(c.bytes, c.code_page, MB_ERR_INVALID_CHARS).has_value());
    } else {
      EXPECT_EQ(strict, count);
    }
  }
}

struct ToNarrowCase {
  const char* name;
  UINT code_page;
  std::u16string wide;
  const char* default_char;
  std::string expected;
  BOOL used_default;
};

const ToNarrowCase kToNarrowCases[] = {
    {"932 lacks e acute", 932, u"a\u00E9b", nullptr, "a?b", TRUE},
    {"932: no best fit from yen sign to backslash", 932, u"\u00A5", nullptr, "?", TRUE},
    {"932: no best fit from wave dash", 932, u"\u301C", nullptr, "?", TRUE},
    {"932 fullwidth tilde maps", 932, u"\uFF5E", nullptr, "\x81\x60", FALSE},
    {"932 lone surrogate", 932, {u'x', 0xD800, u'y'}, nullptr, "x?y", TRUE},
    {"932 a pair is one character", 932, u"\U0001F600", nullptr, "?", TRUE},
    {"932 caller's default character", 932, u"a\u00E9b", "*", "a*b", TRUE},
    {"932 double-byte default character", 932, u"\u00E9", "\x81\x45", "\x81\x45", TRUE},
    {"1252 lacks kanji", 1252, u"\u65E5", nullptr, "?", TRUE},
    {"1252 all mapped", 1252, u"\u20AC\u00FF", nullptr, "\x80\xFF", FALSE},
};

TEST(CodePage, ReplacesWhatTheCodePageLacksWithTheDefaultCharacter) {
  TempMachineRoot root;
  for (const auto& c : kToNarrowCases) {
    SCOPED_TRACE(c.name);
    char narrow[16];
    BOOL used = -1;
    int count = WideCharToMultiByte(c.code_page, 0, c.wide.data(), static_cast<int>(c.wide.size()), narrow, 16,
                                    c.default_char, &used);
    EXPECT_EQ(std::string(narrow, count > 0 ? count : 0), c.expected);
    EXPECT_EQ(used, c.used_default);
    if (!c.default_char) {
      bool helper_used = false;
      EXPECT_EQ(WideToAnsi(c.wide, c.code_page, 0, &helper_used), c.expected);
      EXPECT_EQ(helper_used, c.used_default == TRUE);
    }
  }
}

TEST(CodePage, Utf8TakesNoDefaultCharacterAndReportsLoneSurrogates) {
  TempMachineRoot root;
  const std::u16string lone = {u'a', 0xDC00};
  char narrow[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone.data(), 2, narrow, 8, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(narrow, 4), "a\xEF\xBF\xBD");

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 2, narrow, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

  BOOL used = FALSE;
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

struct BadCallCase {
  const char* name;
  UINT code_page;
  DWORD flags;
  bool null_input;
  int input_count;
  bool null_output;
  int output_size;
  DWORD error;
};

const BadCallCase kBadToWideCalls[] = {
    {"unknown code page", 437, 0, false, 1, false, 8, ERROR_INVALID_PARAMETER},
    {"null input", 932, 0, true, 1, false, 8, ERROR_INVALID_PARAMETER},
    {"empty input", 932, 0, false, 0, false, 8, ERROR_INVALID_PARAMETER},
    {"count below -1", 932, 0, false, -2, false, 8, ERROR_INVALID_PARAMETER},
    {"negative output size", 932, 0, false, 1, false, -1, ERROR_INVALID_PARAMETER},
    {"null output with a size", 932, 0, false, 1, true, 8, ERROR_INVALID_PARAMETER},
    {"MB_PRECOMPOSED with UTF-8", CP_UTF8, MB_PRECOMPOSED, false, 1, false, 8, ERROR_INVALID_FLAGS},
    {"unknown flag", 932, 0x4 /* MB_USEGLYPHCHARS */, false, 1, false, 8, ERROR_INVALID_FLAGS},
};

const BadCallCase kBadToNarrowCalls[] = {
    {"unknown code page", 50220, 0, false, 1, false, 8, ERROR_INVALID_PARAMETER},
    {"null input", 932, 0, true, 1, false, 8, ERROR_INVALID_PARAMETER},
    {"empty input", 932, 0, false, 0, false, 8, ERROR_INVALID_PARAMETER},
    {"null output with a size", 932, 0, false, 1, true, 8, ERROR_INVALID_PARAMETER},
    {"WC_ERR_INVALID_CHARS needs UTF-8", 932, WC_ERR_INVALID_CHARS, false, 1, false, 8, ERROR_INVALID_FLAGS},
    {"WC_NO_BEST_FIT_CHARS not with UTF-8", CP_UTF8, WC_NO_BEST_FIT_CHARS, false, 1, false, 8, ERROR_INVALID_FLAGS},
};

TEST(CodePage, RejectsBadCalls) {
  TempMachineRoot root;
  for (const auto& c : kBadToWideCalls) {
    SCOPED_TRACE(c.name);
    char16_t out[8];
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MultiByteToWideChar(c.code_page, c.flags, c.null_input ? nullptr : "a", c.input_count,
                                  c.null_output ? nullptr : out, c.output_size),
              0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  for (const auto& c : kBadToNarrowCalls) {
    SCOPED_TRACE(c.name);
    char out[8];
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WideCharToMultiByte(c.code_page, c.flags, c.null_input ? nullptr : u"a", c.input_count,
                                  c.null_output ? nullptr : out, c.output_size, nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(AnsiToWide("a", 437).has_value());
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(AnsiToWide("", 932), u"");
  EXPECT_EQ(WideToAnsi(u"", CP_UTF8), "");
}

TEST(CodePage, AnsiCodePageComesFromMachineIni) {
  TempMachineRoot root;
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(AnsiToWide("\x93\xFA"), u"\u65E5");

  root.WriteMachineIni("AnsiCodePage=1252\n");
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(AnsiToWide("\x93\xFA"), u"\u201C\u00FA");
  EXPECT_EQ(WideToAnsi(u"\u00E9"), "\xE9");
  char16_t wide[4];
  EXPECT_EQ(MultiByteToWideChar(CP_OEMCP, 0, "\xE9", 1, wide, 4), 1);
  EXPECT_EQ(wide[0], u'\u00E9');

  root.WriteMachineIni("AnsiCodePage=65001\n");
  EXPECT_EQ(WideToAnsi(u"\u00E9"), "\xC3\xA9");

  // A code page the layer cannot convert reads as the default.
  root.WriteMachineIni("AnsiCodePage=437\n");
  EXPECT_EQ(GetACP(), 932u);
}

struct FitCase {
  const char* name;
  UINT code_page;
  std::string text;
  std::size_t max_bytes;
  std::size_t fitted;
};

const FitCase kFitCases[] = {
    {"932 fits whole", 932,
     "a\x93\xFA"
     "b",
     8, 4},
    {"932 cut before a double-byte character", 932,
     "a\x93\xFA"
     "b",
     2, 1},
    {"932 cut after it", 932,
     "a\x93\xFA"
     "b",
     3, 3},
    {"932 5C trail byte is not a character of its own", 932, "\x95\x5C\x5C", 1, 0},
    {"932 lone lead byte at the end is dropped", 932, "a\x93", 5, 1},
    {"UTF-8 cut inside a sequence", CP_UTF8, "a\xE6\x97\xA5", 3, 1},
    {"UTF-8 whole sequence", CP_UTF8, "a\xE6\x97\xA5", 4, 4},
    {"1252 cuts anywhere", 1252, "\xE9\xE9\xE9", 2, 2},
};

TEST(CodePage, FitAnsiPrefixEndsAfterCompleteCharacters) {
  TempMachineRoot root;
  for (const auto& c : kFitCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitAnsiPrefix(c.text, c.max_bytes, c.code_page), c.fitted);
  }
}

}  // namespace
}  // namespace platform
