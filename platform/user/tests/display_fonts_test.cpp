// The display's context and its font enumeration: which families each
// character set finds, from a list the test puts in and from fontconfig.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/user/display_fonts.h"
#include "temp_folder.h"

namespace {

using platform::testing::DisplayFontsForTesting;
using platform::testing::InstalledFontForTesting;

// What one callback saw.
struct Seen {
  std::u16string face;
  BYTE char_set;
  BYTE metric_char_set;
  std::u16string full_name;
  std::u16string script;
  DWORD code_pages;
  DWORD font_type;
};

struct Enumeration {
  std::vector<Seen> seen;
  int stop_after = -1;  // return 0 on this call (0-based); -1: never
};

int CALLBACK Record(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD font_type, LPARAM param) {
  auto* enumeration = reinterpret_cast<Enumeration*>(param);
  const auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
  const auto* ntm = reinterpret_cast<const NEWTEXTMETRICEXW*>(tm);
  enumeration->seen.push_back({lf->lfFaceName, lf->lfCharSet, ntm->ntmTm.tmCharSet, elf->elfFullName,
                               elf->elfScript, ntm->ntmFontSig.fsCsb[0], font_type});
  return static_cast<int>(enumeration->seen.size()) - 1 == enumeration->stop_after ? 0 : 1;
}

// Enumerates `char_set` (and `face`) on a fresh display context.
Enumeration Enumerate(BYTE char_set, std::u16string_view face = u"", int stop_after = -1, int* result = nullptr) {
  Enumeration enumeration;
  enumeration.stop_after = stop_after;
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_NE(dc, nullptr);
  if (!dc) return enumeration;
  LOGFONTW lf{};
  lf.lfCharSet = char_set;
  platform::CopyTruncated(std::span<WCHAR>(lf.lfFaceName), face);
  const int last = EnumFontFamiliesExW(dc, &lf, Record, reinterpret_cast<LPARAM>(&enumeration), 0);
  if (result) *result = last;
  EXPECT_TRUE(DeleteDC(dc));
  return enumeration;
}

std::vector<std::u16string> Faces(const Enumeration& enumeration) {
  std::vector<std::u16string> faces;
  for (const Seen& seen : enumeration.seen) faces.push_back(seen.face);
  return faces;
}

// Fonts of every kind the table distinguishes: a family of two files whose
// character sets add up, a symbol font, a family with no known language.
class InjectedFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayFontsForTesting list;
    list.fonts = {
        {u"Beta Sans", {"en", "ru", "el"}},
        {u"Alpha Gothic", {"ja", "en"}},
        {u"Beta Sans", {"pl"}},
        {u"Gamma Symbol", {}, true},
        {u"Delta Thai", {"th"}, false, false},
        {u"Epsilon Plain", {"xx"}},
        {u"Zeta Chinese", {"zh-cn", "zh-tw", "ko"}},
    };
    platform::testing::SetDisplayFontsForTesting(list);
  }
  void TearDown() override { platform::testing::SetDisplayFontsForTesting(std::nullopt); }
};

struct CharSetCase {
  const char* name;
  BYTE char_set;
  std::vector<std::u16string> families;
  const char16_t* script;
  int code_page_bit;
};

TEST_F(InjectedFonts, EachCharacterSetFindsTheFamiliesThatCoverIt) {
  const CharSetCase cases[] = {
      {"ANSI", ANSI_CHARSET, {u"Alpha Gothic", u"Beta Sans"}, u"Western", 0},
      {"SHIFTJIS", SHIFTJIS_CHARSET, {u"Alpha Gothic"}, u"Japanese", 17},
      {"RUSSIAN", RUSSIAN_CHARSET, {u"Beta Sans"}, u"Cyrillic", 2},
      {"GREEK", GREEK_CHARSET, {u"Beta Sans"}, u"Greek", 3},
      {"EASTEUROPE from the family's second file", EASTEUROPE_CHARSET, {u"Beta Sans"}, u"Central European", 1},
      {"SYMBOL", SYMBOL_CHARSET, {u"Gamma Symbol"}, u"Symbol", 31},
      {"THAI", THAI_CHARSET, {u"Delta Thai"}, u"Thai", 16},
      {"GB2312", GB2312_CHARSET, {u"Zeta Chinese"}, u"CHINESE_GB2312", 18},
      {"CHINESEBIG5", CHINESEBIG5_CHARSET, {u"Zeta Chinese"}, u"CHINESE_BIG5", 20},
      {"HANGUL", HANGUL_CHARSET, {u"Zeta Chinese"}, u"Hangul", 19},
      {"HEBREW: nobody", HEBREW_CHARSET, {}, nullptr, 0},
      {"a code outside the table", 77, {}, nullptr, 0},
  };
  for (const CharSetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Enumeration found = Enumerate(c.char_set);
    EXPECT_EQ(Faces(found), c.families);
    for (const Seen& seen : found.seen) {
      EXPECT_EQ(seen.char_set, c.char_set);
      EXPECT_EQ(seen.metric_char_set, c.char_set);
      EXPECT_EQ(seen.full_name, seen.face);
      EXPECT_EQ(seen.script, c.script);
      EXPECT_EQ(seen.code_pages, DWORD{1} << c.code_page_bit);
    }
  }
}

TEST_F(InjectedFonts, DefaultEnumeratesEveryFamilyInEachOfItsCharacterSets) {
  const Enumeration found = Enumerate(DEFAULT_CHARSET);
  std::vector<std::pair<std::u16string, int>> pairs;
  for (const Seen& seen : found.seen) pairs.emplace_back(seen.face, seen.char_set);
  const std::vector<std::pair<std::u16string, int>> expected = {
      {u"Alpha Gothic", ANSI_CHARSET},  {u"Alpha Gothic", SHIFTJIS_CHARSET}, {u"Beta Sans", ANSI_CHARSET},
      {u"Beta Sans", EASTEUROPE_CHARSET}, {u"Beta Sans", RUSSIAN_CHARSET},   {u"Beta Sans", GREEK_CHARSET},
      {u"Delta Thai", THAI_CHARSET},    {u"Epsilon Plain", DEFAULT_CHARSET}, {u"Gamma Symbol", SYMBOL_CHARSET},
      {u"Zeta Chinese", GB2312_CHARSET}, {u"Zeta Chinese", HANGUL_CHARSET},  {u"Zeta Chinese", CHINESEBIG5_CHARSET},
  };
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(found.seen[6].font_type, RASTER_FONTTYPE);  // Delta Thai is not scalable
  EXPECT_EQ(found.seen[0].font_type, TRUETYPE_FONTTYPE);
}

TEST_F(InjectedFonts, TheCallbackStopsTheEnumerationAndItsLastAnswerIsTheResult) {
  int result = -1;
  const Enumeration stopped = Enumerate(ANSI_CHARSET, u"", 0, &result);
  EXPECT_EQ(stopped.seen.size(), 1u);
  EXPECT_EQ(result, 0);
  const Enumeration whole = Enumerate(ANSI_CHARSET, u"", -1, &result);
  EXPECT_EQ(whole.seen.size(), 2u);
  EXPECT_EQ(result, 1);
  const Enumeration none = Enumerate(HEBREW_CHARSET, u"", -1, &result);
  EXPECT_TRUE(none.seen.empty());
  EXPECT_EQ(result, 1);
}

TEST_F(InjectedFonts, AFaceNameLimitsTheEnumerationToThatFamily) {
  EXPECT_EQ(Faces(Enumerate(ANSI_CHARSET, u"beta SANS")), std::vector<std::u16string>{u"Beta Sans"});
  EXPECT_TRUE(Enumerate(SHIFTJIS_CHARSET, u"Beta Sans").seen.empty());
  EXPECT_TRUE(Enumerate(ANSI_CHARSET, u"Omega").seen.empty());
}

TEST(DisplayContext, OnlyTheDisplayHasAContext) {
  HDC dc = CreateDCW(u"display", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(DeleteDC(dc));

  SetLastError(0);
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"Fax", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateDCW(nullptr, nullptr, nullptr, nullptr), nullptr);

  DisplayFontsForTesting headless;
  headless.display_available = false;
  platform::testing::SetDisplayFontsForTesting(headless);
  SetLastError(0);
  EXPECT_EQ(CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  platform::testing::SetDisplayFontsForTesting(std::nullopt);
}

TEST(DisplayContext, ADeletedContextIsRefused) {
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  LOGFONTW lf{};
  Enumeration enumeration;
  SetLastError(0);
  EXPECT_EQ(EnumFontFamiliesExW(dc, nullptr, Record, reinterpret_cast<LPARAM>(&enumeration), 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(EnumFontFamiliesExW(dc, &lf, Record, reinterpret_cast<LPARAM>(&enumeration), 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(DeleteDC(dc));

  SetLastError(0);
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_EQ(EnumFontFamiliesExW(dc, &lf, Record, reinterpret_cast<LPARAM>(&enumeration), 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(enumeration.seen.empty());
}

// A fontconfig configuration of the test's own that sees only `folder`'s
// fonts; read at fontconfig's first use, so each case that sets it runs in a
// process of its own.
void UseOnlyFontsOf(const platform::testing::TempFolder& scratch, const char* folder) {
  const auto config = scratch.path() / "fonts.conf";
  {
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>" << folder << "</dir>\n"
        << "  <cachedir>" << (scratch.path() / "cache").string() << "</cachedir>\n</fontconfig>\n";
  }
  ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
}

// fontconfig itself, limited by a configuration of the test's own to the
// DejaVu fonts that scripts/setup-deps installs, so the answer is the same on
// every machine: DejaVu Sans covers Western, Cyrillic and Hebrew text, and no
// font of that folder covers Japanese or Thai.
TEST(DisplayFontsFontconfig, FindsTheDejaVuFamiliesByTheirLanguages) {
  platform::testing::TempFolder folder;
  UseOnlyFontsOf(folder, "/usr/share/fonts/truetype/dejavu");

  auto has = [](BYTE char_set, const std::u16string& family) {
    const auto faces = Faces(Enumerate(char_set));
    return std::find(faces.begin(), faces.end(), family) != faces.end();
  };
  EXPECT_TRUE(has(ANSI_CHARSET, u"DejaVu Sans"));
  EXPECT_TRUE(has(RUSSIAN_CHARSET, u"DejaVu Sans"));
  EXPECT_TRUE(has(HEBREW_CHARSET, u"DejaVu Sans"));
  EXPECT_TRUE(has(DEFAULT_CHARSET, u"DejaVu Sans"));
  EXPECT_TRUE(Enumerate(SHIFTJIS_CHARSET).seen.empty());
  EXPECT_TRUE(Enumerate(THAI_CHARSET).seen.empty());
  const Enumeration western = Enumerate(ANSI_CHARSET, u"DejaVu Sans");
  ASSERT_EQ(western.seen.size(), 1u);
  EXPECT_EQ(western.seen[0].font_type, TRUETYPE_FONTTYPE);
  EXPECT_EQ(western.seen[0].script, u"Western");
}

// The Japanese font scripts/setup-deps installs (Noto Sans CJK) covers the
// texts of the Japanese language files: their installed-font check finds it.
TEST(DisplayFontsFontconfig, FindsTheCjkFamilyForJapanese) {
  platform::testing::TempFolder folder;
  UseOnlyFontsOf(folder, "/usr/share/fonts/opentype/noto");
  const auto faces = Faces(Enumerate(SHIFTJIS_CHARSET));
  EXPECT_NE(std::find(faces.begin(), faces.end(), u"Noto Sans CJK JP"), faces.end());
  const Enumeration japanese = Enumerate(SHIFTJIS_CHARSET, u"Noto Sans CJK JP");
  ASSERT_FALSE(japanese.seen.empty());
  EXPECT_EQ(japanese.seen[0].script, u"Japanese");
}

}  // namespace
